/*
 * Turns draughts text into positions and moves and back again, with square numbers 1 to 50 on the
 * outside and grid squares inside. The readers walk the text once with a Cursor and stop at the
 * first fault, whose message goes through Fail into a ReadResult. Reading a move takes two steps:
 * ParseMoveText checks the form alone, then ReadMove looks the squares up among the legal moves of
 * the position. Readers and writers share one numbering, so SquareOfNumber and NumberOfSquare must
 * stay inverse to each other on the dark squares.
 */
#include "rules/checkers/notation.hpp"

#include <array>
#include <cctype>
#include <string>

namespace sobremesa::checkers {

namespace {

constexpr int NUMBERS = 50;

bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The text shown in messages: printable characters as they are, others as \xNN,
// cut short when long.
std::string Quoted(std::string_view text) {
    constexpr std::size_t MAX_SHOWN = 80;
    std::string out = "\"";
    std::size_t shown = 0;
    for (const char ch : text) {
        if (shown == MAX_SHOWN) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7f) {
            out += ch;
        } else {
            static constexpr char HEX[] = "0123456789abcdef";
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0xf];
        }
        ++shown;
    }
    out += '"';
    return out;
}

// Names one character for a message: printable ones in quotes, the rest by hex value. The lower
// bound leaves out the space, which therefore reads "byte 0x20".
std::string Describe(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte > 0x20 && byte < 0x7f) {
        return std::string("'") + ch + "'";
    }
    static constexpr char HEX[] = "0123456789abcdef";
    return std::string("byte 0x") + HEX[byte >> 4] + HEX[byte & 0xf];
}

// A reader over the text with its position, for messages.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    // The '\0' given at the end is no proof of the end, as the text may hold that byte itself;
    // AtEnd decides.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    void Advance() { ++pos_; }
    std::size_t Column() const { return pos_ + 1; }
    void SkipSpaces() {
        while (!AtEnd() && IsSpace(text_[pos_])) {
            ++pos_;
        }
    }
    bool Take(char ch) {
        if (Peek() == ch && !AtEnd()) {
            ++pos_;
            return true;
        }
        return false;
    }
    // What stands at the cursor, for messages.
    std::string Here() const { return AtEnd() ? std::string("the end of the text") : Describe(Peek()); }

    // Reads a square number 1 to 50; on failure sets `error`.
    bool Number(int& number, std::string& error) {
        const std::size_t start = pos_;
        std::size_t digits = 0;
        int value = 0;
        while (!AtEnd() && IsDigit(text_[pos_])) {
            // Only three digits enter the value, so a long run cannot overflow it, while the loop
            // still passes over the whole run so that the message can quote it.
            if (digits < 3) {
                value = value * 10 + (text_[pos_] - '0');
            }
            ++digits;
            ++pos_;
        }
        if (digits == 0) {
            error = "expected a square number at character " + std::to_string(start + 1) + ", found " + Here();
            return false;
        }
        // Three digits or more are refused whatever their value: "07" reads as 7, but "007" fails.
        if (digits > 2 || value < 1 || value > NUMBERS) {
            error = "square number " + std::string(text_.substr(start, digits)) + " at character " +
                    std::to_string(start + 1) + " is not between 1 and 50";
            return false;
        }
        number = value;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

template <typename T>
ReadResult<T> Fail(std::string_view kind, std::string_view text, const std::string& why) {
    return ReadResult<T>::Error("bad " + std::string(kind) + " " + Quoted(text) + ": " + why);
}

// Reads one colour's list after its letter: items "n", "Kn", "n-m", "Kn-m", comma separated.
bool ReadPieceList(Cursor& cursor, int32_t player, Position& position, std::array<bool, NUMBERS + 1>& seen,
                   std::string& error) {
    cursor.SkipSpaces();
    // Nothing after the letter means an empty list. The ':' is left in place for ReadPosition,
    // which expects it before the next list, so "W:W:B1" gives White no pieces.
    if (cursor.AtEnd() || cursor.Peek() == ':') {
        return true;  // no pieces of this colour
    }
    for (;;) {
        cursor.SkipSpaces();
        // The K stands before the whole item, so it holds for each square of a range: "K1-3" puts
        // kings on 1, 2 and 3.
        const bool king = cursor.Take('K');
        cursor.SkipSpaces();
        int first = 0;
        if (!cursor.Number(first, error)) {
            return false;
        }
        int last = first;
        cursor.SkipSpaces();
        if (cursor.Take('-')) {
            cursor.SkipSpaces();
            // Taken before Number moves the cursor, so the message points at the first digit of
            // the range's end.
            const std::size_t column = cursor.Column();
            if (!cursor.Number(last, error)) {
                return false;
            }
            if (last < first) {
                error = "the range " + std::to_string(first) + "-" + std::to_string(last) + " ending at character " +
                        std::to_string(column) + " runs backwards";
                return false;
            }
        }
        for (int n = first; n <= last; ++n) {
            // `seen` is shared by both lists, so a square named for White and again for Black is
            // refused just like a repeat within one list. Earlier squares of the item are already
            // on the board by then; the caller drops that position on failure.
            if (seen[static_cast<std::size_t>(n)]) {
                error = "square " + std::to_string(n) + " is given more than once";
                return false;
            }
            seen[static_cast<std::size_t>(n)] = true;
            Cell& cell = At(position.tabletop, SquareOfNumber(n));
            cell.player = player;
            cell.king = king;
        }
        cursor.SkipSpaces();
        // After a comma another item must follow, so "31," fails in Number. Anything else ends the
        // list and is left for the caller to judge.
        if (!cursor.Take(',')) {
            return true;
        }
    }
}

std::string NumberText(int32_t square) { return std::to_string(NumberOfSquare(square)); }

}  // namespace

// Numbers run from row 9 down to row 0, five to a row; on odd rows the dark squares start at
// column 1, hence `row % 2`. Number 32 has index 31, so row 9 - 6 = 3 and column 2 * 1 + 1 = 3,
// which is square 33.
int32_t SquareOfNumber(int number) {
    if (number < 1 || number > NUMBERS) {
        return -1;
    }
    const int index = number - 1;
    const int row = TAM - 1 - index / 5;
    const int column = 2 * (index % 5) + row % 2;
    return SquareOf(row, column);
}

int NumberOfSquare(int32_t square) {
    if (!IsDarkSquare(square)) {
        return 0;
    }
    // Halving the column drops the odd-row shift again: square 33 gives (9 - 3) * 5 + 1 + 1 = 32.
    return (TAM - 1 - square / TAM) * 5 + (square % TAM) / 2 + 1;
}

// Expects the side to move, then two lists, each led by ':' and a colour, in either order. Both
// must be there even when empty, as in "B:W:BK5". Squares not named stay as a new Position has
// them.
ReadResult<Position> ReadPosition(std::string_view text) {
    Position position;
    Cursor cursor(text);
    std::string error;
    cursor.SkipSpaces();
    if (cursor.AtEnd()) {
        return Fail<Position>("position", text, "the text is empty");
    }
    if (cursor.Take('W')) {
        position.turno = WHITE;
    } else if (cursor.Take('B')) {
        position.turno = BLACK;
    } else {
        return Fail<Position>("position", text,
                              "expected the side to move, 'W' or 'B', at character " +
                                  std::to_string(cursor.Column()) + ", found " + cursor.Here());
    }
    std::array<bool, NUMBERS + 1> seen{};
    bool listed[2] = {false, false};
    for (int list = 0; list < 2; ++list) {
        cursor.SkipSpaces();
        if (!cursor.Take(':')) {
            return Fail<Position>("position", text,
                                  "expected ':' at character " + std::to_string(cursor.Column()) + ", found " +
                                      cursor.Here());
        }
        cursor.SkipSpaces();
        int32_t player = 0;
        if (cursor.Take('W')) {
            player = WHITE;
        } else if (cursor.Take('B')) {
            player = BLACK;
        } else {
            return Fail<Position>("position", text,
                                  "expected the colour of a piece list, 'W' or 'B', at character " +
                                      std::to_string(cursor.Column()) + ", found " + cursor.Here());
        }
        // The player codes 1 and 2 serve as indexes 0 and 1. As the loop runs twice and refuses a
        // repeated colour, reaching its end means that both colours were listed.
        if (listed[player - 1]) {
            return Fail<Position>("position", text,
                                  std::string("the pieces of ") + (player == WHITE ? "White" : "Black") +
                                      " are listed twice");
        }
        listed[player - 1] = true;
        if (!ReadPieceList(cursor, player, position, seen, error)) {
            return Fail<Position>("position", text, error);
        }
    }
    cursor.SkipSpaces();
    if (!cursor.AtEnd()) {
        return Fail<Position>("position", text,
                              "unexpected " + cursor.Here() + " at character " + std::to_string(cursor.Column()) +
                                  " after both piece lists");
    }
    return ReadResult<Position>::Ok(position);
}

// Goes through the numbers and not the grid squares, which puts the pieces in ascending number,
// and writes no ranges. A colour without pieces still gets its letter, because ReadPosition
// insists on both lists.
std::string WritePosition(const Position& position) {
    std::string out = position.turno == BLACK ? "B" : "W";
    for (const int32_t player : {WHITE, BLACK}) {
        out += player == WHITE ? ":W" : ":B";
        bool firstItem = true;
        for (int n = 1; n <= NUMBERS; ++n) {
            const Cell& cell = At(position.tabletop, SquareOfNumber(n));
            if (cell.player != player) {
                continue;
            }
            if (!firstItem) {
                out += ',';
            }
            firstItem = false;
            if (cell.king) {
                out += 'K';
            }
            out += std::to_string(n);
        }
    }
    return out;
}

// Reads number, separator, number and so on; spaces are allowed only around the whole text. "32 -
// 28" stops after 32 and is refused at character 4.
ReadResult<MoveText> ParseMoveText(std::string_view text) {
    MoveText move;
    Cursor cursor(text);
    std::string error;
    cursor.SkipSpaces();
    if (cursor.AtEnd()) {
        return Fail<MoveText>("move", text, "the text is empty");
    }
    char separator = '\0';
    for (;;) {
        int number = 0;
        if (!cursor.Number(number, error)) {
            return Fail<MoveText>("move", text, error);
        }
        // Tested before the push, as `squares` has room for 24.
        if (move.squares.size() >= 24) {
            return Fail<MoveText>("move", text, "too many squares");
        }
        move.squares.push_back(SquareOfNumber(number));
        if (cursor.AtEnd() || IsSpace(cursor.Peek())) {
            break;
        }
        const char ch = cursor.Peek();
        // Folds 'X' into 'x', so that "28X19x10" is not taken for mixed separators.
        const char kind = (ch == 'x' || ch == 'X') ? 'x' : ch;
        if (kind != '-' && kind != 'x') {
            return Fail<MoveText>("move", text,
                                  "expected '-' or 'x' at character " + std::to_string(cursor.Column()) +
                                      ", found " + cursor.Here());
        }
        if (separator != '\0' && kind != separator) {
            return Fail<MoveText>("move", text,
                                  "'-' and 'x' are mixed (character " + std::to_string(cursor.Column()) + ")");
        }
        separator = kind;
        cursor.Advance();
    }
    cursor.SkipSpaces();
    if (!cursor.AtEnd()) {
        return Fail<MoveText>("move", text,
                              "unexpected " + cursor.Here() + " at character " + std::to_string(cursor.Column()));
    }
    if (move.squares.size() < 2) {
        return Fail<MoveText>("move", text, "a move needs at least two squares, as in 32-28 or 28x19");
    }
    // With two squares or more a separator has been read, and the loop has made sure that it is
    // the same one throughout.
    move.capture = separator == 'x';
    if (!move.capture && move.squares.size() > 2) {
        return Fail<MoveText>("move", text, "a plain move has exactly two squares; captures are written with 'x'");
    }
    return ReadResult<MoveText>::Ok(move);
}

// Narrows the legal moves to those with the written origin, destination and kind, then tests the
// squares in between. Exactly one match succeeds; none or several give a message.
ReadResult<CompleteMove> ReadMove(std::string_view text, const Position& position) {
    const ReadResult<MoveText> parsed = ParseMoveText(text);
    if (!parsed) {
        return ReadResult<CompleteMove>::Error(parsed.error());
    }
    const MoveText& written = parsed.value();
    const CompleteMoveList legal = GetCompleteMoves(position.turno, position.tabletop);
    const CompleteMove* found = nullptr;
    int matches = 0;
    for (const CompleteMove& move : legal) {
        if (move.origin != written.squares.front() || move.Destination() != written.squares.back() ||
            move.IsCapture() != written.capture) {
            continue;
        }
        // The squares written in between must be landing squares of the move, in order.
        std::size_t next = 0;
        bool fits = true;
        // Looks for the written squares as a subsequence: `next` only moves forward, and landings
        // may be skipped. With landings a, b, c, d and only b written in between, a is passed
        // over, b matches and `next` goes on to c. The last landing is left out, because the
        // destination has already been compared.
        for (std::size_t i = 1; i + 1 < written.squares.size(); ++i) {
            while (next + 1 < move.landings.size() && move.landings[next] != written.squares[i]) {
                ++next;
            }
            if (next + 1 >= move.landings.size()) {
                fits = false;
                break;
            }
            ++next;
        }
        if (fits) {
            if (matches == 0) {
                found = &move;
            }
            ++matches;
        }
    }
    if (matches == 1) {
        return ReadResult<CompleteMove>::Ok(*found);
    }
    if (matches > 1) {
        std::string options;
        for (const CompleteMove& move : legal) {
            if (move.origin == written.squares.front() && move.Destination() == written.squares.back() &&
                move.IsCapture() == written.capture) {
                options += options.empty() ? "" : ", ";
                options += WriteFullMove(move);
            }
        }
        return Fail<CompleteMove>("move", text,
                                  "it fits several moves (" + options + "); give the landing squares in between");
    }
    std::string why = "it is not a legal move of ";
    why += position.turno == WHITE ? "White" : (position.turno == BLACK ? "Black" : "the side to move");
    why += " in this position";
    bool anyCapture = false;
    for (const CompleteMove& move : legal) {
        anyCapture = anyCapture || move.IsCapture();
    }
    // A side without moves gets that reason; the hint about captures is given only when the text
    // was a plain move.
    if (legal.empty()) {
        why += " (the side to move cannot move)";
    } else if (anyCapture && !written.capture) {
        why += " (a capture is compulsory)";
    }
    return Fail<CompleteMove>("move", text, why);
}

std::string WriteFullMove(const CompleteMove& move) {
    std::string out = NumberText(move.origin);
    for (const int32_t landing : move.landings) {
        out += move.IsCapture() ? 'x' : '-';
        out += NumberText(landing);
    }
    return out;
}

// The short form is kept unless it would fit another legal move too, since ReadMove would then
// reject it as ambiguous. A single landing needs no search, as its short form already shows the
// whole move.
std::string WriteMove(const CompleteMove& move, const CompleteMoveList& legal) {
    if (move.landings.size() > 1) {
        for (const CompleteMove& other : legal) {
            if (!(other == move) && other.origin == move.origin && other.Destination() == move.Destination() &&
                other.IsCapture() == move.IsCapture()) {
                return WriteFullMove(move);
            }
        }
    }
    std::string out = NumberText(move.origin);
    out += move.IsCapture() ? 'x' : '-';
    out += NumberText(move.Destination());
    return out;
}

// Generates the legal moves on each call; to write many moves of one position, pass the list to
// the overload above.
std::string WriteMove(const CompleteMove& move, const Position& position) {
    return WriteMove(move, GetCompleteMoves(position.turno, position.tabletop));
}

}  // namespace sobremesa::checkers

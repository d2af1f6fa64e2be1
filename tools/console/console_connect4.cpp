/*
 * Plays Connect Four in text against a computer opponent, or prints move and position counts.
 * RunConnect4 parses the arguments and picks one of the two; PlayConnect4 plays the opening moves
 * and then alternates HumanTurn and ComputerTurn on one Connect4Match, which holds the board.
 * Columns are 1 to 7 in the text and 0 to 6 in the code. The side to move may change only after
 * CheckWin has been asked, because the result is credited to the side that moved last.
 */
#include "console/console_connect4.hpp"
#include "console/console_options.hpp"

#include <algorithm>
#include <chrono>
#include <istream>
#include <limits>
#include <ostream>
#include <string_view>
#include <thread>

#include "connect4/connect4_match.hpp"
#include "connect4/perft.hpp"
#include "connect4/random.hpp"
#include "connect4/search_workers.hpp"

namespace sobremesa::console {

namespace {

using connect4::Board;
using connect4::BoardState;

constexpr std::int32_t COLUMNS = 7;
constexpr std::int32_t ROWS = 6;
// 42 pieces fill the board, so no game is longer than this.
constexpr std::int32_t MAX_DEPTH = COLUMNS * ROWS;

// The presenter of the console: the indicator has no picture here, the
// column is only remembered.
class ConsolePresenter final : public connect4::IConnect4Presenter {
public:
    void ActiveColum(std::int32_t index) override { column = index; }
    // Counted from 0, and 0 until the first ActiveColum call. ComputerTurn passes it to DoTurno.
    std::int32_t column = 0;
};

// player must be the side that moved last. The tie is asked first, since otherwise a draw would be
// credited to that side.
void PrintResult(connect4::Connect4Match& match, std::int32_t player, std::ostream& out) {
    out << '\n';
    DrawBoard(match.board, match.GetFichasWin(), out);
    if (match.IsTie()) {
        out << "The game is a draw.\n";
    } else if (player == 0) {
        out << "You win!\n";
    } else {
        out << "The computer wins.\n";
    }
}

// Runs the computer's turn; returns its column.
std::int32_t ComputerTurn(connect4::Connect4Match& match, ConsolePresenter& presenter, std::ostream& out) {
    using Clock = std::chrono::steady_clock;
    out << "The computer is thinking" << std::flush;
    // The turn is a routine that is stepped with the elapsed seconds until Step returns true; the
    // first step gets 0.
    connect4::DoTurnoRoutine routine = match.DoTurno(presenter, presenter.column, match.cols);
    auto last = Clock::now();
    float sinceDot = 0.0f;
    float frameTime = 0.0f;
    while (!routine.Step(frameTime)) {
        // Pauses between steps so the loop does not keep a core busy. The real time is measured
        // below because a sleep may last longer than 5 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = Clock::now();
        frameTime = std::chrono::duration<float>(now - last).count();
        last = now;
        sinceDot += frameTime;
        if (sinceDot >= 0.5f) {
            out << '.' << std::flush;
            sinceDot = 0.0f;
        }
    }
    // Read before ClearAIPos, which resets the answer held by the match.
    const std::int32_t column = match.GetAIPos();
    match.ClearAIPos();
    out << "\nThe computer plays column " << column + 1 << ".\n";
    return column;
}

enum class HumanInput { MOVED, REJECTED, QUIT, END };

// Checks a line in order: quit words, a whole number, the range, then room in the column. Only the
// last check touches the match, so a line refused earlier never reaches it.
HumanInput HumanTurn(connect4::Connect4Match& match, ConsolePresenter& presenter, std::istream& in, std::ostream& out) {
    out << "Your move (1-" << COLUMNS << "): " << std::flush;
    std::string line;
    if (!std::getline(in, line)) {
        out << "\nEnd of input: the game is left unfinished.\n";
        return HumanInput::END;
    }
    const std::string_view text = Trim(line);
    if (text == "q" || text == "quit") {
        out << "You left the game.\n";
        return HumanInput::QUIT;
    }
    const std::optional<std::int32_t> number = ParseInteger<std::int32_t>(text);
    if (!number.has_value()) {
        out << "Please enter a column number from 1 to " << COLUMNS << " (or q to quit).\n";
        return HumanInput::REJECTED;
    }
    if (*number < 1 || *number > COLUMNS) {
        out << "There is no column " << *number << "; the columns are numbered 1 to " << COLUMNS << ".\n";
        return HumanInput::REJECTED;
    }
    // SetFicha gets 0 to 6 here because the range was checked above; false means the piece did not
    // fit.
    if (!match.SetFicha(*number - 1)) {
        out << "Column " << *number << " is full; choose another one.\n";
        return HumanInput::REJECTED;
    }
    presenter.ActiveColum(*number - 1);
    return HumanInput::MOVED;
}

}  // namespace

// A cell is three characters wide, brackets or blanks around the symbol, which keeps the pieces
// under the column numbers. An empty winning list draws a board without brackets.
void DrawBoard(const Board& board, const std::vector<std::int32_t>& winning, std::ostream& out) {
    for (std::int32_t col = 0; col < COLUMNS; ++col) {
        out << ' ' << col + 1 << ' ';
    }
    out << '\n';
    for (std::int32_t row = ROWS - 1; row >= 0; --row) {
        for (std::int32_t col = 0; col < COLUMNS; ++col) {
            const BoardState tile = board.GetTile(row, col);
            const char symbol = tile == BoardState::RED ? 'X' : (tile == BoardState::BLACK ? 'O' : '.');
            // Winning cells are numbered row by row from the bottom: row 2, column 3 is 2 * 7 + 3
            // = 17.
            const bool marked = std::find(winning.begin(), winning.end(), row * COLUMNS + col) != winning.end();
            out << (marked ? '[' : ' ') << symbol << (marked ? ']' : ' ');
        }
        out << '\n';
    }
    out << std::string(COLUMNS * 3, '-') << '\n';
}

void PrintConnect4Usage(std::ostream& out) {
    out << "usage: sobremesa-console connect4 [options]\n"
           "Play Connect Four against the computer; you are X and drop pieces by column number (1 to 7).\n"
           "  --first human|computer   who moves first (drawn at random otherwise)\n"
           "  --seed N                 seed of the random choices, to replay a game\n"
           "  --strength N             fixed search budget of the computer (random moves per column)\n"
           "  --moves DIGITS           opening moves to play first, as column numbers, e.g. 4453\n"
           "  --perft DEPTH            print the number of move sequences of 1 to DEPTH moves\n"
           "  --positions DEPTH        print the number of distinct positions after 1 to DEPTH moves\n"
           "  --help                   this text\n";
}

std::optional<Connect4Options> ParseConnect4Options(const std::vector<std::string>& args, std::ostream& err) {
    Connect4Options options;
    const bool read = ReadOptions(
        "connect4", args, {"--first", "--seed", "--strength", "--moves", "--perft", "--positions"}, options.help,
        err, [&options](const std::string& name, const std::string& value) -> std::string {
            if (name == "--first") {
                return ReadFirst(value, options.humanFirst);
            }
            if (name == "--seed") {
                return ReadSeed(value, options.seed);
            }
            if (name == "--strength") {
                options.strength = ParseInteger<std::int32_t>(value);
                // The largest int32 is refused because PlayConnect4 adds 1 to the value.
                if (!options.strength.has_value() || *options.strength < 1 ||
                    *options.strength == std::numeric_limits<std::int32_t>::max()) {
                    return "--strength takes a positive whole number, not '" + value + "'";
                }
            } else if (name == "--moves") {
                options.moves.clear();
                for (const char c : value) {
                    // '0' + COLUMNS is '7'. The digits are stored from 0, so 4453 becomes 3, 3, 4,
                    // 2.
                    if (c < '1' || c > '0' + COLUMNS) {
                        return "--moves takes column numbers 1 to " + std::to_string(COLUMNS) + ", not '" + value +
                               "'";
                    }
                    options.moves.push_back(c - '1');
                }
            } else {
                // Shared by --perft and --positions. Zero is refused, which lets RunConnect4 read
                // a depth above 0 as the request for a count.
                const std::optional<std::int32_t> depth = ParseInteger<std::int32_t>(value);
                if (!depth.has_value() || *depth < 1 || *depth > MAX_DEPTH) {
                    return name + " takes a depth from 1 to " + std::to_string(MAX_DEPTH) + ", not '" + value + "'";
                }
                (name == "--perft" ? options.perftDepth : options.positionsDepth) = *depth;
            }
            return {};
        });
    if (!read) {
        return std::nullopt;
    }
    return options;
}

int PlayConnect4(const Connect4Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::uint64_t seed = SeedOrRandom(options.seed);
    // Random and workers are built before the match that receives them and so outlive it.
    connect4::Random random(seed);
    connect4::SearchWorkers workers;
    ConsolePresenter presenter;
    connect4::Connect4Match match(random, workers);
    if (options.strength.has_value()) {
        match.strMin = *options.strength;
        match.strMAX = *options.strength + 1;
    }
    // A random value is drawn here even when --first is given, because value_or evaluates its
    // argument anyway; the numbers after it are thus the same either way.
    const bool humanFirst = options.humanFirst.value_or(random.Value() > 0.5f);
    match.Init(humanFirst);
    std::int32_t player = humanFirst ? 0 : 1;

    // The opening moves are checked before anything is shown.
    bool decided = false;
    // Plays the moves with the sides alternating from player. For 1212121 the seventh move decides
    // and is the last, so the game goes to its result; for 12121213 one move is left over and the
    // run ends with 2.
    for (std::size_t i = 0; i < options.moves.size() && !decided; ++i) {
        if (!match.SetFicha(options.moves[i])) {
            err << "sobremesa-console connect4: opening move " << i + 1 << " (column " << options.moves[i] + 1
                << ") is not legal.\n";
            return 2;
        }
        decided = match.CheckWin();
        if (decided && i + 1 < options.moves.size()) {
            err << "sobremesa-console connect4: the game is decided by opening move " << i + 1
                << "; the moves after it cannot be played.\n";
            return 2;
        }
        // Left unchanged on a decided game, so that PrintResult gets the side that made the last
        // move.
        if (!decided) {
            player = 1 - player;
        }
    }

    out << "Connect Four: you play X (red), the computer plays O (black); seed " << seed << ".\n"
        << "Drop a piece by entering its column number, 1 to 7; q leaves the game.\n"
        << (humanFirst ? "You move first.\n" : "The computer moves first.\n");
    if (decided) {
        PrintResult(match, player, out);
        return 0;
    }

    // Set once the current board is shown, so a refused entry brings back the prompt alone.
    bool drawn = false;
    while (true) {
        if (!drawn) {
            out << '\n';
            DrawBoard(match.board, {}, out);
            drawn = true;
        }
        if (player == 0) {
            const HumanInput input = HumanTurn(match, presenter, in, out);
            if (input == HumanInput::QUIT || input == HumanInput::END) {
                return 0;
            }
            if (input == HumanInput::REJECTED) {
                continue;
            }
        } else if (!match.SetFicha(ComputerTurn(match, presenter, out))) {
            // The search only answers legal columns; this cannot happen.
            err << "sobremesa-console connect4: the computer found no move.\n";
            return 1;
        }
        // Asked before the turn passes to the other side. PrintResult then tells a win from a
        // draw.
        if (match.CheckWin()) {
            PrintResult(match, player, out);
            return 0;
        }
        player = 1 - player;
        drawn = false;
    }
}

int RunConnect4(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::optional<Connect4Options> options = ParseConnect4Options(args, err);
    if (!options.has_value()) {
        return 2;
    }
    if (options->help) {
        PrintConnect4Usage(out);
        return 0;
    }
    // A count replaces the game. Both counts may be asked for at once, and perft comes first.
    if (options->perftDepth > 0 || options->positionsDepth > 0) {
        // Builds a new board for each depth and flushes each line, since the larger depths take
        // much longer.
        for (std::int32_t depth = 1; depth <= options->perftDepth; ++depth) {
            Board board(COLUMNS, ROWS);
            out << "perft " << depth << ' ' << connect4::Perft(board, depth) << '\n' << std::flush;
        }
        for (std::int32_t depth = 1; depth <= options->positionsDepth; ++depth) {
            out << "positions " << depth << ' ' << connect4::CountPositions(Board(COLUMNS, ROWS), depth) << '\n'
                << std::flush;
        }
        return 0;
    }
    return PlayConnect4(*options, in, out, err);
}

}  // namespace sobremesa::console

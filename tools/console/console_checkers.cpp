/*
 * Plays 10 x 10 checkers in text between a person as White and a searching player as Black.
 * RunCheckers turns the arguments into options, and PlayCheckers plays the opening moves and then
 * alternates turns until ShowOutcome finds a result. The board is held twice, in the CheckersLogic
 * component used for the computer's decision and in a Position that adds the side to move. A move
 * is applied to the logic and its tabletop copied back, so the two must be equal between turns.
 */
#include "console/console_checkers.hpp"
#include "console/console_options.hpp"

#include <iomanip>
#include <istream>
#include <ostream>
#include <string_view>

#include "ai/checkers/checkers_logic.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "rules/checkers/complete_move.hpp"
#include "rules/checkers/notation.hpp"

namespace sobremesa::console {

namespace {

using checkers::CompleteMove;
using checkers::CompleteMoveList;
using checkers::Outcome;
using checkers::Position;

// The player numbers of the checkers rules: cells hold 1 for White and 2 for Black.
constexpr std::int32_t HUMAN = 1;
constexpr std::int32_t COMPUTER = 2;
// PrintCheckersUsage spells this limit out as text, so the two have to change together.
constexpr std::int32_t MAX_DEPTH = 4;

// Commas, blanks and tabs separate the moves, and runs of them give no empty entries: "32-28,
// 19-23" becomes two moves.
std::vector<std::string> SplitMoves(std::string_view text) {
    std::vector<std::string> moves;
    std::string current;
    for (const char c : text) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!current.empty()) {
                moves.push_back(current);
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        moves.push_back(current);
    }
    return moves;
}

// Numbers start at 1 and follow the order of legal, which HumanTurn relies on when it takes pick -
// 1 as the index.
void PrintMoveList(const CompleteMoveList& legal, std::ostream& out) {
    out << "Your moves:";
    for (std::size_t i = 0; i < legal.size(); ++i) {
        // Breaks the line before entries 1, 9, 17 and so on. std::left stays in force once set, so
        // std::right is restored for the next number.
        out << (i % 8 == 0 ? "\n " : "") << std::setw(4) << i + 1 << ") " << std::left << std::setw(9)
            << checkers::WriteMove(legal[i], legal) << std::right;
    }
    out << '\n';
}

// Prints the result; true when the game is over.
bool ShowOutcome(const Position& position, std::ostream& out) {
    const Outcome outcome = checkers::JudgePosition(position.tabletop, position.turno);
    if (outcome == Outcome::PLAYING) {
        return false;
    }
    out << '\n';
    DrawCheckersBoard(position.tabletop, out);
    switch (outcome) {
        case Outcome::PLAYER1_WINS:
            out << "You win!\n";
            break;
        case Outcome::PLAYER2_WINS:
            out << "The computer wins.\n";
            break;
        default:
            out << "The game is a draw.\n";
            break;
    }
    return true;
}

// MOVED passes the turn, REJECTED keeps it and asks again, also after the list was shown, and QUIT
// and END finish the game with exit code 0.
enum class HumanInput { MOVED, REJECTED, QUIT, END };

// Needs at least one legal move, because the prompt reads legal.front(); PlayCheckers calls it
// only while the game is still being played. It updates the board but leaves turno to the caller.
HumanInput HumanTurn(Position& position, checkers::CheckersLogic& logic, std::istream& in, std::ostream& out) {
    const CompleteMoveList legal = checkers::GetCompleteMoves(HUMAN, position.tabletop);
    out << "Your move (e.g. " << checkers::WriteMove(legal.front(), legal)
        << ", or its number in the list; 'list' shows the list, 'q' quits): " << std::flush;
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
    if (text == "list" || text == "?" || text == "help") {
        PrintMoveList(legal, out);
        return HumanInput::REJECTED;
    }
    if (text.empty()) {
        out << "Please enter a move such as " << checkers::WriteMove(legal.front(), legal)
            << " or a number from the list.\n";
        return HumanInput::REJECTED;
    }
    CompleteMove chosen;
    // A whole number is a pick from the list, other text is read as notation: 3 takes the third
    // move, 32-28 goes to ReadMove.
    if (const std::optional<std::int32_t> pick = ParseInteger<std::int32_t>(text)) {
        // The test for values below 1 comes first, since a negative number cast to size_t would
        // turn into a huge one.
        if (*pick < 1 || static_cast<std::size_t>(*pick) > legal.size()) {
            out << "There is no move " << *pick << " in the list; choose 1 to " << legal.size() << ".\n";
            return HumanInput::REJECTED;
        }
        chosen = legal[static_cast<std::size_t>(*pick - 1)];
    } else {
        const checkers::ReadResult<CompleteMove> read = checkers::ReadMove(text, position);
        if (!read) {
            out << "That move cannot be played: " << read.error() << ".\n";
            return HumanInput::REJECTED;
        }
        chosen = read.value();
    }
    out << "You play " << checkers::WriteMove(chosen, legal) << ".\n";
    // The move goes to the logic first, whose board the computer's turn uses, and is then copied
    // into position.
    checkers::ApplyMove(static_cast<checkers::CheckersBoard&>(logic), chosen);
    position.tabletop = logic.tabletop;
    return HumanInput::MOVED;
}

}  // namespace

void DrawCheckersBoard(const checkers::Tabletop& tabletop, std::ostream& out) {
    out << "  Black                    squares\n";
    // Row 0 is White's edge at the bottom, so printing starts with the highest row.
    for (int row = checkers::TAM - 1; row >= 0; --row) {
        out << ' ';
        for (int column = 0; column < checkers::TAM; ++column) {
            const checkers::Cell& cell = tabletop[row][column];
            char symbol = ' ';
            // Dark squares are those whose row and column have the same parity, such as the corner
            // at row 0, column 0; the others stay blank.
            if ((row % 2) == (column % 2)) {
                symbol = cell.player == 1 ? (cell.king ? 'W' : 'w') : cell.player == 2 ? (cell.king ? 'B' : 'b') : '.';
            }
            out << ' ' << symbol;
        }
        out << "   ";
        for (int column = 0; column < checkers::TAM; ++column) {
            // Number 0 means a square without a number; its three blanks match the width of
            // setw(3) and keep the columns aligned.
            const int number = checkers::NumberOfSquare(checkers::SquareOf(row, column));
            if (number == 0) {
                out << "   ";
            } else {
                out << std::setw(3) << number;
            }
        }
        out << '\n';
    }
    out << "  White (you)\n";
}

void PrintCheckersUsage(std::ostream& out) {
    out << "usage: sobremesa-console checkers [options]\n"
           "Play checkers on the 10 x 10 board against the computer. You play White (w, kings W) from the\n"
           "bottom; the computer plays Black (b, kings B). The dark squares are numbered 1 to 50; enter a move\n"
           "as 32-28 or, for a capture, 28x19 (with the landing squares in between, 28x19x10, when two\n"
           "captures share both ends), or by its number in the list of your moves.\n"
           "  --player random|minmax|tree  the computer's searching player (default minmax)\n"
           "  --depth N                    its search depth, 0 to 4 (default 2)\n"
           "  --first human|computer       who moves first (drawn at random otherwise)\n"
           "  --seed N                     seed of the random choices, to replay a game\n"
           "  --fen POSITION               start from POSITION, e.g. W:W31-50:B1-20 (its side moves first)\n"
           "  --moves LIST                 moves to play first, sides alternating, e.g. \"32-28,19-23\"\n"
           "  --help                       this text\n";
}

// ReadOptions hands over the name and value of an option, and the lambda answers with an error
// text, or an empty string when the value was accepted.
std::optional<CheckersOptions> ParseCheckersOptions(const std::vector<std::string>& args, std::ostream& err) {
    CheckersOptions options;
    const bool read = ReadOptions(
        "checkers", args, {"--player", "--depth", "--first", "--seed", "--fen", "--moves"}, options.help, err,
        [&options](const std::string& name, const std::string& value) -> std::string {
            if (name == "--player") {
                const std::optional<checkers::SearchKind> kind = checkers::SearchKindNamed(value);
                if (!kind.has_value()) {
                    return "--player takes 'random', 'minmax' or 'tree', not '" + value + "'";
                }
                options.player = *kind;
            } else if (name == "--depth") {
                const std::optional<std::int32_t> depth = ParseInteger<std::int32_t>(value);
                if (!depth.has_value() || *depth < 0 || *depth > MAX_DEPTH) {
                    return "--depth takes a depth from 0 to " + std::to_string(MAX_DEPTH) + ", not '" + value + "'";
                }
                options.depth = *depth;
            } else if (name == "--first") {
                return ReadFirst(value, options.humanFirst);
            } else if (name == "--seed") {
                return ReadSeed(value, options.seed);
            } else if (name == "--fen") {
                const checkers::ReadResult<Position> position = checkers::ReadPosition(value);
                if (!position) {
                    return "--fen: " + position.error();
                }
                options.start = position.value();
            } else {
                // This branch is meant for --moves alone, the one name in the list above without a
                // test of its own; an option added to that list needs its own branch, or its value
                // would be split into moves.
                options.moves = SplitMoves(value);
            }
            return {};
        });
    if (!read) {
        return std::nullopt;
    }
    return options;
}

int PlayCheckers(const CheckersOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    // Printed in the greeting below, so a game with a drawn seed can be replayed too.
    const std::uint64_t seed = SeedOrRandom(options.seed);
    engine::HeadlessOptions headless;
    headless.seed = seed;
    engine::HeadlessRunner run(headless);
    checkers::CheckersLogic& logic = run.GetWorld().Create("board").Add<checkers::CheckersLogic>();
    const checkers::ComputerSeat seat =
        checkers::AddComputerSeat(run.GetWorld(), "computer", options.player, options.depth);
    logic.IA = seat.controller;

    Position position = checkers::OpeningPosition();
    if (options.start.has_value()) {
        position = *options.start;
    } else {
        // value_or evaluates its argument even when --first was given, so the random sequence
        // after this point is the same with and without that option.
        const bool humanFirst = options.humanFirst.value_or(run.Ctx().GetRandom().Value() > 0.5f);
        position.turno = humanFirst ? HUMAN : COMPUTER;
    }
    logic.LoadTabletop(position.tabletop);

    // The moves to play first are checked before anything is shown.
    for (std::size_t i = 0; i < options.moves.size(); ++i) {
        // Judged before reading the next move: if the second of three moves ends the game, the
        // error names move 3. When the last one ends it, the loop finishes normally and
        // ShowOutcome prints the result.
        if (checkers::JudgePosition(position.tabletop, position.turno) != Outcome::PLAYING) {
            err << "sobremesa-console checkers: the game is over before move " << i + 1 << " ('"
                << options.moves[i] << "').\n";
            return 2;
        }
        const checkers::ReadResult<CompleteMove> move = checkers::ReadMove(options.moves[i], position);
        if (!move) {
            err << "sobremesa-console checkers: move " << i + 1 << " ('" << options.moves[i]
                << "') cannot be played: " << move.error() << ".\n";
            return 2;
        }
        checkers::ApplyMove(static_cast<checkers::CheckersBoard&>(logic), move.value());
        position.tabletop = logic.tabletop;
        // Flipping here makes the list alternate from whichever side the start position names.
        position.turno = checkers::Opponent(position.turno);
    }

    out << "Checkers 10 x 10: you play White (w, kings W), the computer plays Black (b, kings B) with the "
        << checkers::SearchKindName(options.player) << " player at depth " << options.depth << "; seed " << seed
        << ".\n"
        << "Enter a move as 32-28 or 28x19, or its number in the list; q leaves the game.\n"
        << (position.turno == HUMAN ? "You move first.\n" : "The computer moves first.\n");

    // Tells whether the current position was already shown to the human. A refused entry leaves it
    // true, so the prompt returns without the board and list; a finished turn clears it.
    bool drawn = false;
    while (!ShowOutcome(position, out)) {
        if (position.turno == HUMAN) {
            if (!drawn) {
                out << '\n';
                DrawCheckersBoard(position.tabletop, out);
                PrintMoveList(checkers::GetCompleteMoves(HUMAN, position.tabletop), out);
                drawn = true;
            }
            const HumanInput input = HumanTurn(position, logic, in, out);
            if (input == HumanInput::QUIT || input == HumanInput::END) {
                return 0;
            }
            if (input == HumanInput::REJECTED) {
                continue;
            }
        } else {
            out << "The computer is thinking..." << std::flush;
            const checkers::Decision decision = checkers::RunDecision(run.Ctx(), run.FrameTime(), logic, COMPUTER, true);
            // The decision gives a step as x and y, which ControllerMove turns into a complete
            // move using the logic's board, so this must happen before the move is applied.
            const std::optional<CompleteMove> move =
                decision.answered ? checkers::ControllerMove(decision.step.x, decision.step.y, logic.tabletop)
                                  : std::nullopt;
            if (!move.has_value() || !checkers::IsLegal(*move, COMPUTER, logic.tabletop)) {
                // The players answer legal steps only; this cannot happen.
                err << "\nsobremesa-console checkers: the computer found no legal move.\n";
                return 1;
            }
            // Written before ApplyMove, while position still holds the board the move starts from.
            out << " (" << decision.frames << " frames)\nThe computer plays " << checkers::WriteMove(*move, position)
                << ".\n";
            checkers::ApplyMove(static_cast<checkers::CheckersBoard&>(logic), *move);
            position.tabletop = logic.tabletop;
        }
        position.turno = checkers::Opponent(position.turno);
        drawn = false;
    }
    return 0;
}

// Exit code 2 stands for bad arguments, help gives 0, and otherwise the game decides.
int RunCheckers(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::optional<CheckersOptions> options = ParseCheckersOptions(args, err);
    if (!options.has_value()) {
        return 2;
    }
    if (options->help) {
        PrintCheckersUsage(out);
        return 0;
    }
    return PlayCheckers(*options, in, out, err);
}

}  // namespace sobremesa::console

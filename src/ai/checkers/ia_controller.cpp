/*
 * Answers one request for a computer step by choosing a player, waiting for it over as many frames
 * as it needs, and publishing its step. Every way out of DoTurno goes through Deliver, which sets
 * `ready`, so whoever waits on that flag is released after a failure too. Deliver also keeps the
 * short history that DoTurno checks for repeated steps.
 */
#include "ai/checkers/ia_controller.hpp"

#include "ai/checkers/checkers_logic.hpp"
#include "engine/core/log.hpp"

namespace sobremesa::checkers {

bool IAController::StartPlayer(const engine::Ref<IAI>& player, const engine::Ref<CheckersLogic>& checkersLogic,
                               std::int32_t turno) {
  if (!player) return false;
  player->Player = turno;
  // Cleared before Process begins, so that an answer left from an earlier request is not taken for
  // the new one.
  player->ready = false;
  const engine::RoutineHandle handle = player->Begin(player->Process(checkersLogic));
  return !handle.Empty();
}

void IAController::Deliver(Step v) {
  lastMoves.push_back(v);
  // Keeps two steps: after A, B and C it holds B and C, so at the next request the front is the
  // step from two requests ago.
  if (lastMoves.size() > 2) lastMoves.erase(lastMoves.begin());
  // Both players get the step, whichever of them found it, so that the random player knows what
  // not to reverse.
  if (tree) tree->move = v;
  if (random) random->move = v;
  from = v.x;
  to = v.y;
  ready = true;
}

engine::Routine IAController::DoTurno(engine::Ref<CheckersLogic> checkersLogic, std::int32_t turno, bool first) {
  ready = false;
  if (!checkersLogic) {
    GetLog().Error("checkers: the computer player was asked for a move without a board");
    Deliver(NO_STEP);
    co_return;
  }
  const bool searching = first && checkersLogic->GetFichasToMove(turno).size() > 2;
  engine::Ref<IAI> current = searching ? tree : random;
  if (!current) current = searching ? random : tree;  // one player missing: ask the other
  if (!current) {
    GetLog().Error("checkers: the computer-player driver has no player wired");
    Deliver(checkersLogic->AnyLegalStep(turno));
    co_return;
  }
  if (first) current->move = Step{0, 0};  // no previous move to avoid
  if (!StartPlayer(current, checkersLogic, turno)) {
    GetLog().Error("checkers: the computer player cannot run (its object is not active)");
    Deliver(checkersLogic->AnyLegalStep(turno));
    co_return;
  }
  asking_ = current;
  co_await engine::While{[this] { return asking_ && !asking_->ready; }};

  // The same step as two requests ago would shuttle a piece: ask the random
  // player instead (it avoids reversing the step it holds).
  if (current && lastMoves.size() == 2 && current->move == lastMoves[0] && random) {
    current = random;
    if (StartPlayer(current, checkersLogic, turno)) {
      asking_ = current;
      co_await engine::While{[this] { return asking_ && !asking_->ready; }};
    }
  }
  // Also catches a random player that could not start above: StartPlayer has already cleared its
  // `ready`, so a random legal step is delivered instead.
  if (!current || !current->ready || !checkersLogic) {
    GetLog().Error("checkers: the computer player went away while it was thinking");
    Deliver(checkersLogic ? checkersLogic->AnyLegalStep(turno) : NO_STEP);
    co_return;
  }
  asking_.Reset();
  Deliver(current->move);
}

}  // namespace sobremesa::checkers

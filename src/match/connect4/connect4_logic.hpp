#pragma once
// The component that owns the rules side of one Connect Four match: the live
// board, the computer player with the strength drawn for the match, and the
// computer's search on a worker thread (see connect4/connect4_match.hpp). The
// turn controller calls it to place pieces, to judge the position and to run
// the computer's turn; the presentation asks it for the winning line.

#include <cstdint>
#include <vector>

#include "connect4/connect4_match.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace sobremesa {

namespace detail {
// Hands the match the application's random source. It is used only from the
// frame loop, once the component is attached to its object.
class EngineRandom final : public connect4::IRandomSource {
 public:
  explicit EngineRandom(engine::Component& owner) : owner_(owner) {}
  float Value() override;
  float Range(float min, float max) override;
  std::int32_t Range(std::int32_t min, std::int32_t max) override;

 private:
  engine::Component& owner_;
};

struct EngineRandomHolder {
  explicit EngineRandomHolder(engine::Component& owner) : engineRandom(owner) {}
  EngineRandom engineRandom;
};
}  // namespace detail

// The match's fields (`cols`, `rows`, `strMin`, `strRand`, `strMAX`, `board`,
// `ai`) and operations (`Init`, `SetFicha`, `CheckWin`, `IsTie`,
// `GetFichasWin`) come from Connect4Match.
class connect4Logic : public engine::Component,
                      private detail::EngineRandomHolder,
                      public connect4::Connect4Match {
 public:
  explicit connect4Logic(connect4::SearchWorkers& pool = connect4::SearchWorkers::Shared());

  // One computer turn: starts the search on a worker thread and keeps the
  // column indicator of `gr` (a component implementing IConnect4Presenter)
  // wandering every 2 seconds until the column is found. Ends in the frame in
  // which the result is seen; the column then waits in AIPos() for the caller.
  engine::Routine DoTurno(engine::Ref<engine::Component> gr, std::int32_t pos, std::int32_t max);

  // The column the last search chose; -1 while none is waiting.
  std::int32_t AIPos() const { return GetAIPos(); }

  void OnDestroyed() override;
};

}  // namespace sobremesa

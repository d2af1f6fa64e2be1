#include "match/connect4/connect4_logic.hpp"

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine.hpp"

namespace sobremesa {

namespace detail {
float EngineRandom::Value() { return owner_.GetRandom().Value(); }
float EngineRandom::Range(float min, float max) { return owner_.GetRandom().Range(min, max); }
std::int32_t EngineRandom::Range(std::int32_t min, std::int32_t max) { return owner_.GetRandom().Range(min, max); }
}  // namespace detail

namespace {
// Forwards the indicator moves to the presentation while it exists.
class PresenterProxy final : public connect4::IConnect4Presenter {
 public:
  explicit PresenterProxy(engine::Ref<engine::Component> target) : target_(std::move(target)) {}
  void ActiveColum(std::int32_t index) override {
    if (auto* presenter = dynamic_cast<connect4::IConnect4Presenter*>(target_.Get())) presenter->ActiveColum(index);
  }

 private:
  engine::Ref<engine::Component> target_;
};
}  // namespace

connect4Logic::connect4Logic(connect4::SearchWorkers& pool)
    : detail::EngineRandomHolder(static_cast<engine::Component&>(*this)), connect4::Connect4Match(engineRandom, pool) {}

engine::Routine connect4Logic::DoTurno(engine::Ref<engine::Component> gr, std::int32_t pos, std::int32_t max) {
  PresenterProxy presenter(std::move(gr));
  connect4::DoTurnoRoutine turn = Connect4Match::DoTurno(presenter, pos, max);
  bool ended = turn.Step(0.0f);
  while (!ended) {
    co_await engine::FrameEnd{};
    ended = turn.Step(FrameTime());
  }
  if (AIPos() >= 0) {
    GetLog().Info("connect four: the computer chose column ", AIPos());
  } else {
    GetLog().Warning("connect four: the search ended without a column");
  }
}

void connect4Logic::OnDestroyed() {
  // A search still running keeps its own board and result slot; dropping ours
  // means its late result reaches nobody.
  ClearAIPos();
}

}  // namespace sobremesa

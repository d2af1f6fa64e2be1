#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/humanoid_clips.hpp"
#include "engine/ik/interaction.hpp"
#include "engine/ik/look_at_solver.hpp"
#include "seated_rig.hpp"

namespace engine::ik {
namespace {

using anim::HumanBone;
using testing::BoardSquare;
using testing::SeatedRig;

// The whole stack, frame by frame: an animated seated player raises its arm,
// its right hand is put on a grip that a script carries from square to square,
// and the head follows the hand. Animation runs before IK in every frame, so
// the hand ends on each square although the animation keeps posing the arm.
TEST(SeatedPlayerTest, AnAnimatedPlayerCarriesItsHandOverEverySquare) {
  HeadlessRunner run;
  run.SetFrameTime(1.0f / 60.0f);
  SeatedRig rig(run.GetWorld());
  anim::Animator& animator = rig.root->Add<anim::Animator>();
  animator.SetGraph(anim::SeatedPlayerGraph());
  BodyIkSolver& solver = rig.root->Add<BodyIkSolver>();
  InteractionSystem& interactions = rig.root->Add<InteractionSystem>();
  LookAtSolver& look = rig.root->Add<LookAtSolver>();
  SceneObject& grip = run.GetWorld().Create("grip");
  grip.SetPosition(BoardSquare(0, 5));
  InteractionObject& hand = grip.Add<InteractionObject>();
  look.SetTarget(&grip);

  solver.SetPositionWeight(1.0f);
  ASSERT_TRUE(interactions.StartInteraction(Effector::RightHand, hand, false));
  animator.FireTrigger("ToPosition");
  ASSERT_TRUE(run.RunUntil(
      [&] {
        return animator.CurrentState().name == "SitRArmUp" && interactions.EffectorWeight(Effector::RightHand) == 1.0f;
      },
      60));

  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      const int c = row % 2 == 0 ? column : 9 - column;  // back and forth along the rows
      grip.SetPosition(BoardSquare(row, c));
      run.RunFrames(2);
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << c);
      EXPECT_LT(glm::length(rig.Hand(Effector::RightHand).Position() - grip.Position()), 0.001f);
      // The head turns towards the hand within its limits.
      const Vec2 turn = look.CurrentTurn();
      EXPECT_LE(std::abs(turn.y), look.maxYaw + 1e-3f);
      EXPECT_LE(turn.x, look.maxPitchDown + 1e-3f);
      EXPECT_LT(rig.Bone(HumanBone::Head).Forward().y, 0.0f);  // the board is below the eyes
    }
  }

  // Letting go: the hand goes back to what the animation does.
  interactions.StopInteraction(Effector::RightHand);
  run.RunSeconds(0.5);
  EXPECT_EQ(interactions.EffectorWeight(Effector::RightHand), 0.0f);
  SeatedRig twin(run.GetWorld(), "twin");
  anim::Animator& twinAnimator = twin.root->Add<anim::Animator>();
  twinAnimator.SetGraph(anim::SeatedPlayerGraph());
  twinAnimator.JumpTo("SitRArmUp");
  run.RunSeconds(1.0);
  const Vec3 offset = rig.Hand(Effector::RightHand).Position() - rig.root->Position();
  const Vec3 twinOffset = twin.Hand(Effector::RightHand).Position() - twin.root->Position();
  EXPECT_LT(glm::length(offset - twinOffset), 1e-4f);
}

}  // namespace
}  // namespace engine::ik

/*
 * Keeps a Bullet world in line with the scene, and reports touches and trigger overlaps back to
 * components. A registered collider becomes a child of its nearest body's compound shape, or gets
 * a collision object of its own if it is static or a trigger. A step pushes object poses into
 * Bullet, simulates, pulls the results back and collects the touching pairs; events are delivered
 * afterwards by comparing those pairs with the step before. The slots remember the last pose and
 * scale exchanged, which is how changes made by code are noticed. Ray casts push poses first too,
 * so they see objects where they are now.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/bullet_slots.hpp"

namespace engine {

using namespace physics_detail;

namespace {
// Solid colliders count as touching up to this gap (metres); triggers only
// when they overlap.
constexpr float TOUCH_SLOP = 0.002f;
constexpr float MAX_RAY_DISTANCE = 1e6f;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 Abs(Vec3 v) { return Vec3(std::abs(v.x), std::abs(v.y), std::abs(v.z)); }

// The registered, enabled body nearest above (or on) the collider's object.
RigidBody* BodyFor(const Collider& collider) {
  // The walk starts at the collider's own object, so a body there wins over one on a parent.
  for (const SceneObject* o = &collider.Object(); o; o = o->Parent()) {
    for (RigidBody* body : o->FindAll<RigidBody>()) {
      if (body->InWorld()) return body;
    }
  }
  return nullptr;
}

bool IsAtOrBelow(const SceneObject& object, const SceneObject& ancestor) {
  return &object == &ancestor || object.IsDescendantOf(ancestor);
}

// The collider that a contact point or ray hit on `object` belongs to; for a
// body, `childIndex` picks the compound's child.
Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
  if (!object) return nullptr;
  // The user index tells what the user pointer holds: the collider itself here, but a RigidBody
  // for BODY objects. For those the collider has to be found through the shape's own user pointer.
  if (object->getUserIndex() == STANDALONE_COLLIDER) return static_cast<Collider*>(object->getUserPointer());
  if (object->getUserIndex() != BODY) return nullptr;
  const btCollisionShape* shape = object->getCollisionShape();
  if (!shape->isCompound()) return static_cast<Collider*>(shape->getUserPointer());  // a body of one collider
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  const int n = compound->getNumChildShapes();
  if (n == 0) return nullptr;
  // An index that names no child falls back to the first one.
  if (childIndex < 0 || childIndex >= n) childIndex = 0;
  return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
}

// A collider's pose relative to its body's object (position and rotation;
// the scale is baked into the shape).
btTransform ChildTransform(const Collider& collider, const SceneObject& bodyObject, Vec3* position, Quat* rotation) {
  const Quat bodyRotation = bodyObject.Rotation();
  // The inverse rotation turns the world offset into the body's axes. With an unrotated body at
  // (5, 0, 0) and a collider centre at (6, 0, 0), the position is (1, 0, 0).
  const Quat inverse = glm::inverse(bodyRotation);
  *position = inverse * (collider.WorldCenter() - bodyObject.Position());
  *rotation = glm::normalize(inverse * collider.Object().Rotation());
  return ToBullet(*position, *rotation);
}

// Searched afresh on each use, because Bullet moves the last child into the gap when one is
// removed, so a remembered index could go stale.
int ChildIndex(const btCompoundShape& compound, const btCollisionShape* shape) {
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    if (compound.getChildShape(i) == shape) return i;
  }
  return -1;
}

// Wakes the bodies resting on `object` (it is going away or moving).
void WakeTouching(btCollisionDispatcher& dispatcher, const btCollisionObject* object) {
  // Reads the live contact manifolds, so it must run before `object` leaves the Bullet world;
  // removal drops them. Without the wake-up, a sleeping body could stay hanging where its support
  // used to be.
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    // A manifold may exist for objects that are merely near each other; without contact points
    // nothing rests on anything.
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* other = nullptr;
    if (m->getBody0() == object) other = m->getBody1();
    if (m->getBody1() == object) other = m->getBody0();
    if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
  }
}

void Deliver(Log& log, SceneObject& object, const std::function<void(Component&)>& call) {
  // The count is taken first, so components added by a hook are not called in this pass. The loop
  // also checks the current count, since a hook may remove some.
  const std::size_t n = object.ComponentCount();
  for (std::size_t i = 0; i < n && i < object.ComponentCount(); ++i) {
    Component& c = object.ComponentAt(i);
    // Checked right before each call, because an earlier hook may have destroyed or disabled this
    // component.
    if (!c.Alive() || !c.ActiveAndEnabled()) continue;
    // An exception is logged here, so one failing hook does not keep the remaining components from
    // hearing the event.
    try {
      call(c);
    } catch (const std::exception& e) {
      log.Error("a physics event hook of '", object.Name(), "' failed: ", e.what());
    } catch (...) {
      log.Error("a physics event hook of '", object.Name(), "' failed");
    }
  }
}

// The objects whose components hear about a collider's events: its own and
// that of the body it moves with.
std::vector<SceneObject*> Listeners(Collider& collider) {
  // The body's object is added only when it differs from the collider's, otherwise its components
  // would hear the event twice.
  std::vector<SceneObject*> out{&collider.Object()};
  if (RigidBody* body = collider.AttachedBody(); body && &body->Object() != &collider.Object()) {
    out.push_back(&body->Object());
  }
  return out;
}
}  // namespace

float Contact::OtherCapsuleHeight() const {
  // The height as set on the collider, without the object's scale; 0 for other kinds of collider.
  const auto* capsule = dynamic_cast<const CapsuleCollider*>(&other);
  return capsule ? capsule->Height() : 0.0f;
}

PhysicsWorld::PhysicsWorld(Context& context) : context_(context), bullet_(std::make_unique<Bullet>()) {
  bullet_->world.setGravity(ToBullet(gravity_));
  bullet_->world.setForceUpdateAllAabbs(false);  // moved static colliders update their own
  stepHook_ = context_.AddHook(FrameHook::PhysicsWorldStep, [this] {
    PushPoses();
    // With 0 substeps Bullet advances exactly once by the given time, with no time accumulator and
    // no interpolated poses.
    bullet_->world.stepSimulation(Clock::STEP_TIME, 0, Clock::STEP_TIME);
    PullPoses();
    CollectEvents();
  });
  // A hook of its own keeps component code out of the simulation step. When no step has run since
  // the last delivery, DeliverEvents returns at once.
  eventHook_ = context_.AddHook(FrameHook::PhysicsEvents, [this] { DeliverEvents(); });
}

PhysicsWorld::~PhysicsWorld() {
  // Both hooks capture `this`, so they go before anything else is torn down.
  context_.RemoveHook(stepHook_);
  context_.RemoveHook(eventHook_);
  // Normally empty: the context destroys every object before its services.
  while (!colliders_.empty()) RemoveCollider(*colliders_.back());
  while (!bodies_.empty()) RemoveBody(*bodies_.back());
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
  if (!Finite(gravity)) {
    context_.GetLog().Error("physics: gravity is not finite");
    return;
  }
  gravity_ = gravity;
  bullet_->world.setGravity(ToBullet(gravity));
  // Bullet's own setGravity passes the new value on to active bodies, so sleeping ones are set and
  // woken here.
  for (RigidBody* body : bodies_) {
    if (body->InWorld() && body->UsesGravity()) {
      body->slot_->body->setGravity(ToBullet(gravity));
      body->slot_->body->activate(true);
    }
  }
}

// A whole step with its events in one call, in the same order as the hooks. Delivering here clears
// the pending flag, so the event hook does not repeat these events.
void PhysicsWorld::Step() {
  PushPoses();
  bullet_->world.stepSimulation(Clock::STEP_TIME, 0, Clock::STEP_TIME);
  PullPoses();
  CollectEvents();
  DeliverEvents();
}

// ---- Registration

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.world_) return;
  collider.world_ = this;
  collider.slot_ = std::make_unique<ColliderSlot>();
  // A fresh number for each registration. It orders the two colliders of a pair, forms the pair's
  // key, and lets DeliverEvents tell a re-enabled collider from its earlier self.
  collider.sequence_ = nextSequence_++;
  colliders_.push_back(&collider);
  Attach(collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (collider.world_ != this) return;
  // Detach needs the slot and the Bullet objects in it, so it runs before the slot is released.
  Detach(collider);
  std::erase(colliders_, &collider);
  collider.slot_.reset();
  collider.world_ = nullptr;
}

// Registers a body and takes over the colliders that belong to it. The order matters: the
// colliders leave their old owner, RebuildBody puts the still empty body into the world, and then
// Attach finds it through BodyFor and adds them one by one.
void PhysicsWorld::AddBody(RigidBody& body) {
  if (body.world_) return;
  body.world_ = this;
  body.slot_ = std::make_unique<BodySlot>();
  BodySlot& slot = *body.slot_;
  slot.compound = std::make_unique<btCompoundShape>();
  // No motion state is given; PushPoses and PullPoses carry the poses instead.
  btRigidBody::btRigidBodyConstructionInfo info(body.mass_, nullptr, slot.compound.get());
  slot.body = std::make_unique<btRigidBody>(info);
  slot.body->setUserPointer(&body);
  slot.body->setUserIndex(BODY);
  slot.lastPosition = body.Object().Position();
  slot.lastRotation = body.Object().Rotation();
  slot.body->setWorldTransform(ToBullet(slot.lastPosition, slot.lastRotation));
  slot.body->setInterpolationWorldTransform(slot.body->getWorldTransform());
  bodies_.push_back(&body);

  // Colliders below that were static, or moved with a body higher up, now move with this one.
  std::vector<Collider*> claimed;
  // With body A on the root, a new body B on a child object takes colliders at or below B that
  // were static or held by A. Those held by a body further down than B stay there, as do those of
  // another body on B's own object.
  for (Collider* c : colliders_) {
    if (!IsAtOrBelow(c->Object(), body.Object())) continue;
    RigidBody* current = c->slot_->body;
    if (current && !IsAtOrBelow(body.Object(), current->Object())) continue;  // a nearer body holds it
    if (current && &current->Object() == &body.Object()) continue;
    claimed.push_back(c);
  }
  for (Collider* c : claimed) Detach(*c);
  RebuildBody(body);
  for (Collider* c : claimed) Attach(*c);
  // Velocities saved by RemoveBody come back here, so a body that is disabled and enabled again
  // moves on as before. A kinematic body skips this.
  if (!body.kinematic_) {
    slot.body->setLinearVelocity(ToBullet(body.pendingVelocity_));
    slot.body->setAngularVelocity(ToBullet(body.pendingAngularVelocity_));
    if (body.pendingForce_ != Vec3(0.0f)) slot.body->applyCentralForce(ToBullet(body.pendingForce_));
  }
  // Cleared in both cases, so that a stored force is not applied again at the next registration.
  body.pendingForce_ = Vec3(0.0f);
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
  if (body.world_ != this) return;
  BodySlot& slot = *body.slot_;
  // Must come before the removal below, which drops the contacts that this call reads.
  if (slot.inWorld) WakeTouching(bullet_->dispatcher, slot.body.get());
  RemoveBodyFromWorld(body);
  body.pendingVelocity_ = FromBullet(slot.body->getLinearVelocity());
  body.pendingAngularVelocity_ = FromBullet(slot.body->getAngularVelocity());
  // A copy, because the slot's list is cleared and the slot destroyed before these colliders are
  // attached again.
  const std::vector<Collider*> orphans = slot.colliders;
  for (Collider* c : orphans) {
    ColliderSlot& cs = *c->slot_;
    // Compound and collision object hold plain pointers to the shape, so both let go of it before
    // it is released.
    if (cs.inCompound) slot.compound->removeChildShape(cs.shape.get());
    cs.inCompound = false;
    cs.body = nullptr;
    if (cs.objectInWorld) {
      bullet_->world.removeCollisionObject(cs.object.get());
      cs.objectInWorld = false;
    }
    cs.object.reset();
    cs.shape.reset();
    cs.hasShape = false;
  }
  slot.colliders.clear();
  std::erase(bodies_, &body);
  body.slot_.reset();
  body.world_ = nullptr;
  // The colliders stay in the world: with a body further up, or static.
  for (Collider* c : orphans) {
    // A collider whose object is being destroyed stays registered without a shape until
    // RemoveCollider takes it out; attaching it again would be wasted work.
    if (c->world_ == this && !c->Object().BeingDestroyed()) Attach(*c);
  }
}

void PhysicsWorld::BodySettingsChanged(RigidBody& body) {
  // An unregistered body needs nothing: AddBody reads its settings when it joins.
  if (body.world_ == this) RebuildBody(body);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
  if (collider.world_ != this) return;
  // The collider keeps its sequence number through this, so a pair that still touches in the next
  // step has the same key and raises no second event.
  Detach(collider);
  Attach(collider);
}

// ---- Attachment

void PhysicsWorld::Attach(Collider& collider) {
  // Ends in one of three ways: no shape, a child of a body's compound, or a collision object of
  // its own. The collider must already have its slot, and must be detached, or the old shape would
  // be released while Bullet still points at it.
  ColliderSlot& slot = *collider.slot_;
  // Kept so that PushPoses can notice a later change of scale, which needs a new shape.
  slot.shapeScale = Abs(collider.Object().WorldScale());
  slot.shape = collider.MakeShape(slot.shapeScale);
  slot.hasShape = slot.shape != nullptr;
  // The collider stays registered without a shape; a later ColliderChanged tries again.
  if (!slot.hasShape) return;
  // This is how ColliderOf gets from a compound's child back to its collider.
  slot.shape->setUserPointer(&collider);

  RigidBody* body = BodyFor(collider);
  if (body && !collider.CanMove()) {
    context_.GetLog().Warning("physics: the triangle mesh of '", collider.Object().Name(),
                              "' cannot move with a rigid body; it stays static");
    body = nullptr;
  }
  slot.body = body;
  // Solid colliders merge into the body's compound. A trigger cannot, because the
  // no-contact-response flag belongs to a whole collision object and would make the entire body
  // pass through things.
  if (body && !collider.IsTrigger()) {
    BodySlot& bs = *body->slot_;
    Vec3 p;
    Quat q;
    const btTransform local = ChildTransform(collider, body->Object(), &p, &q);
    slot.lastPosition = p;
    slot.lastRotation = q;
    bs.compound->addChildShape(local, slot.shape.get());
    slot.inCompound = true;
    // Listed before the rebuild, which takes friction and restitution from this list.
    bs.colliders.push_back(&collider);
    RebuildBody(*body);
    return;
  }
  // A trigger is listed with its body although it has its own object, so that RemoveBody can hand
  // it on and PushPoses can check its scale.
  if (body) body->slot_->colliders.push_back(&collider);

  slot.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *slot.object;
  o.setCollisionShape(slot.shape.get());
  o.setUserPointer(&collider);
  o.setUserIndex(STANDALONE_COLLIDER);
  o.setFriction(collider.Friction());
  o.setRestitution(collider.Restitution());
  slot.lastPosition = collider.WorldCenter();
  slot.lastRotation = collider.Object().Rotation();
  o.setWorldTransform(ToBullet(slot.lastPosition, slot.lastRotation));
  // With a body, the object is a trigger that PushPoses moves along, hence kinematic; otherwise it
  // is static.
  int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (collider.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // Static colliders count as asleep: resting bodies against them are then
  // left alone by the narrow phase until they wake.
  o.setActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  int group = STATIC_SOLID, mask = STATIC_SOLID_MASK;
  if (collider.IsTrigger()) {
    group = body ? MOVING_TRIGGER : STATIC_TRIGGER;
    mask = body ? MOVING_TRIGGER_MASK : STATIC_TRIGGER_MASK;
  }
  bullet_->world.addCollisionObject(&o, group, mask);
  slot.objectInWorld = true;
}

void PhysicsWorld::Detach(Collider& collider) {
  ColliderSlot& slot = *collider.slot_;
  // Undoes Attach in whichever form it took. It also copes with a collider that got no shape,
  // since each step is guarded by the slot's flags.
  if (RigidBody* body = slot.body; body && body->slot_) {
    BodySlot& bs = *body->slot_;
    std::erase(bs.colliders, &collider);
    if (slot.inCompound) {
      // Neighbours are woken while the contacts still exist; the rebuild below takes the body out
      // of the world and loses them.
      if (bs.inWorld) WakeTouching(bullet_->dispatcher, bs.body.get());
      bs.compound->removeChildShape(slot.shape.get());
      slot.inCompound = false;
      // Must run before the shape is released at the end: a body with one centred collider uses
      // that shape directly, and this call switches it to what remains in the compound.
      RebuildBody(*body);
    }
  }
  slot.body = nullptr;
  slot.inCompound = false;
  if (slot.objectInWorld) {
    WakeTouching(bullet_->dispatcher, slot.object.get());
    bullet_->world.removeCollisionObject(slot.object.get());
    slot.objectInWorld = false;
  }
  // The object goes before the shape it points to.
  slot.object.reset();
  slot.shape.reset();
  slot.hasShape = false;
}

void PhysicsWorld::RemoveBodyFromWorld(RigidBody& body) {
  BodySlot& slot = *body.slot_;
  // Makes a repeated call harmless; the flag must match what Bullet holds.
  if (!slot.inWorld) return;
  bullet_->world.removeRigidBody(slot.body.get());
  slot.inWorld = false;
}

// Brings the Bullet body in line with its colliders and settings: it leaves the world, gets its
// shape, mass, flags and damping, and is added again. Leaving is needed because the collision
// group and mask are fixed when the body is added, and they differ between kinematic and dynamic
// bodies.
void PhysicsWorld::RebuildBody(RigidBody& body) {
  BodySlot& slot = *body.slot_;
  btRigidBody& rb = *slot.body;
  // Read before the flags change below; it decides whether old velocities are dropped.
  const bool wasKinematic = rb.isKinematicObject();
  RemoveBodyFromWorld(body);
  btCompoundShape& compound = *slot.compound;
  compound.recalculateLocalAabb();
  // A body of one collider centred on its own object uses that collider's
  // shape directly: much cheaper in the narrow phase than a compound.
  btCollisionShape* direct = nullptr;
  if (compound.getNumChildShapes() == 1) {
    const btTransform& t = compound.getChildTransform(0);
    // The squared offset limit of 1e-12 allows about a millionth of a unit. A rotation whose W is
    // near 1 or -1 is next to no turn, as q and -q stand for the same rotation.
    if (t.getOrigin().length2() < 1e-12f && std::abs(t.getRotation().getW()) > 1.0f - 1e-7f) {
      direct = compound.getChildShape(0);
    }
  }
  rb.setCollisionShape(direct ? direct : static_cast<btCollisionShape*>(&compound));

  // Friction and bounciness come from the body's first solid collider.
  for (Collider* c : slot.colliders) {
    // The list may also hold triggers, which are not in the compound and are passed over. With no
    // solid collider the earlier values stay.
    if (c->slot_->inCompound) {
      rb.setFriction(c->Friction());
      rb.setRestitution(c->Restitution());
      break;
    }
  }
  // Both flags are cleared first, so a body switched from kinematic to dynamic does not keep the
  // old one.
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (body.kinematic_) {
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Zero mass means Bullet does not move the body by forces or impacts; its object alone drives
    // it.
    rb.setMassProps(0.0f, btVector3(0, 0, 0));
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.setCollisionFlags(flags);
    // One child uses the inertia of its own shape, because Bullet estimates a compound's from its
    // bounding box. Without children it stays zero, which Bullet treats as no turning from torque.
    btVector3 inertia(0, 0, 0);
    if (direct) {
      direct->calculateLocalInertia(body.mass_, inertia);
    } else if (compound.getNumChildShapes() == 1) {
      compound.getChildShape(0)->calculateLocalInertia(body.mass_, inertia);
    } else if (compound.getNumChildShapes() > 1) {
      compound.calculateLocalInertia(body.mass_, inertia);
    }
    rb.setMassProps(body.mass_, inertia);
    // A body that was kinematic starts from rest instead of keeping the velocity that came from
    // being moved by its object.
    if (wasKinematic) {
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      rb.setInterpolationWorldTransform(rb.getWorldTransform());
    }
    // The plain setter would not leave DISABLE_DEACTIVATION, the state a kinematic body was given,
    // so the state is forced; otherwise the body could never fall asleep.
    rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
    // Fast small bodies: sweep a sphere inside the shape so that they do not
    // pass through thin floors.
    if (compound.getNumChildShapes() > 0) {
      btVector3 lo, hi;
      compound.getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 extent = hi - lo;
      const float smallest = std::min({extent.x(), extent.y(), extent.z()});
      // With a smallest extent of 0.2, the sweep begins when the body moves more than 0.1 in a
      // step, and uses a sphere of radius 0.08, which fits inside the half extent of 0.1.
      rb.setCcdMotionThreshold(0.5f * smallest);
      rb.setCcdSweptSphereRadius(0.4f * smallest);
    }
  }
  rb.setDamping(std::min(body.linearDamping_, 1.0f), std::min(body.angularDamping_, 1.0f));
  rb.setSleepingThresholds(0.08f, 0.1f);
  // A factor of zero stops impacts from turning the body; the next line removes the spin it
  // already has.
  rb.setAngularFactor(body.freezeRotation_ ? 0.0f : 1.0f);
  if (body.freezeRotation_) rb.setAngularVelocity(btVector3(0, 0, 0));
  // Recomputes the world-space tensor from the new mass properties and the present rotation.
  rb.updateInertiaTensor();
  bullet_->world.addRigidBody(&rb, body.kinematic_ ? KINEMATIC_SOLID : DYNAMIC,
                              body.kinematic_ ? KINEMATIC_SOLID_MASK : DYNAMIC_MASK);
  slot.inWorld = true;
  // Must follow addRigidBody, which may give the body the world's gravity itself and would
  // overwrite a value set earlier.
  if (body.useGravity_ && !body.kinematic_) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(ToBullet(gravity_));
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

// ---- Poses

void PhysicsWorld::WakeOverlapping(const btCollisionObject& object) {
  // Finds sleeping bodies that a moved static collider now reaches; they have no contact with it
  // yet, so WakeTouching would miss them. Only bounding boxes are compared, so a body may be woken
  // without being touched.
  btVector3 lo, hi;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
  for (RigidBody* body : bodies_) {
    BodySlot& slot = *body->slot_;
    if (!slot.inWorld || body->kinematic_ || slot.body->isActive()) continue;
    btVector3 blo, bhi;
    slot.body->getAabb(blo, bhi);
    if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) slot.body->activate(true);
  }
}

void PhysicsWorld::PushPoses() {
  // Rescaled colliders are gathered and remade at the very end, because ColliderChanged alters the
  // slots' collider lists that the loops below walk through.
  std::vector<Collider*> rescaled;
  for (RigidBody* body : bodies_) {
    BodySlot& slot = *body->slot_;
    if (!slot.inWorld) continue;
    const SceneObject& object = body->Object();
    const Vec3 p = object.Position();
    const Quat q = object.Rotation();
    btRigidBody& rb = *slot.body;
    if (body->kinematic_) {
      // Set on each push; Bullet works out a kinematic body's velocity from how its pose changed
      // between steps.
      rb.setWorldTransform(ToBullet(p, q));
    } else if (!SamePose(p, q, slot.lastPosition, slot.lastRotation)) {
      // Moved by code: the body goes where its object now is.
      rb.setWorldTransform(ToBullet(p, q));
      rb.setInterpolationWorldTransform(rb.getWorldTransform());
      rb.activate(true);
    }
    slot.lastPosition = p;
    slot.lastRotation = q;
    // Saved for CollectEvents: after the step the solver has already changed the speed at which a
    // body hit something.
    slot.velocityBeforeStep = FromBullet(rb.getLinearVelocity());

    bool childMoved = false;
    for (Collider* c : slot.colliders) {
      ColliderSlot& cs = *c->slot_;
      if (!SameScale(Abs(c->Object().WorldScale()), cs.shapeScale)) {
        rescaled.push_back(c);
        continue;
      }
      // Triggers of a body have their own object and are moved in the second loop.
      if (!cs.inCompound) continue;
      Vec3 cp;
      Quat cq;
      const btTransform local = ChildTransform(*c, object, &cp, &cq);
      if (SamePose(cp, cq, cs.lastPosition, cs.lastRotation)) continue;
      const int index = ChildIndex(*slot.compound, cs.shape.get());
      // `false` puts off the bounds update, so several moved children cost one recalculation
      // below.
      if (index >= 0) slot.compound->updateChildTransform(index, local, false);
      cs.lastPosition = cp;
      cs.lastRotation = cq;
      childMoved = true;
    }
    if (childMoved) {
      slot.compound->recalculateLocalAabb();
      rb.activate(true);
      if (!rb.getCollisionShape()->isCompound()) RebuildBody(*body);  // no longer centred
    }
  }
  for (Collider* c : colliders_) {
    ColliderSlot& cs = *c->slot_;
    if (!cs.objectInWorld) continue;
    if (!SameScale(Abs(c->Object().WorldScale()), cs.shapeScale)) {
      // A body's trigger may already have been noted in the first loop; remaking it twice would be
      // wasted.
      if (std::find(rescaled.begin(), rescaled.end(), c) == rescaled.end()) rescaled.push_back(c);
      continue;
    }
    const Vec3 p = c->WorldCenter();
    const Quat q = c->Object().Rotation();
    if (SamePose(p, q, cs.lastPosition, cs.lastRotation)) continue;
    // Wakes what rests on the collider at its old place; WakeOverlapping below does the same for
    // the new place.
    WakeTouching(bullet_->dispatcher, cs.object.get());
    cs.object->setWorldTransform(ToBullet(p, q));
    // Needed because the constructor switched off Bullet's update of all bounding boxes; without
    // it the broad phase would keep the old place.
    bullet_->world.updateSingleAabb(cs.object.get());
    cs.lastPosition = p;
    // An object with a body is a trigger moving along with it, which pushes nothing and so need
    // not wake anyone.
    if (!cs.body) WakeOverlapping(*cs.object);
    cs.lastRotation = q;
  }
  for (Collider* c : rescaled) ColliderChanged(*c);
}

void PhysicsWorld::PullPoses() {
  for (RigidBody* body : bodies_) {
    BodySlot& slot = *body->slot_;
    // Kinematic bodies are driven the other way, from object to Bullet.
    if (!slot.inWorld || body->kinematic_) continue;
    btRigidBody& rb = *slot.body;
    // A sleeping body has not moved, so its object is left alone.
    if (!rb.isActive()) continue;
    const btTransform& t = rb.getWorldTransform();
    SceneObject& object = body->Object();
    object.SetPose(FromBullet(t.getOrigin()), glm::normalize(FromBullet(t.getRotation())));
    // Read back from the object, not from Bullet: converting through a parent's transform may
    // round a little, and PushPoses would otherwise take the difference for a move made by code.
    slot.lastPosition = object.Position();
    slot.lastRotation = object.Rotation();
  }
}

// ---- Events

// Records the colliders of a trigger pair that overlap now.
struct PhysicsWorld::OverlapProbe final : btCollisionWorld::ContactResultCallback {
  std::map<PairKey, PairState>& found;
  explicit OverlapProbe(std::map<PairKey, PairState>& out) : found(out) {}
  btScalar addSingleResult(btManifoldPoint& pt, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // A positive distance is a gap, so the two shapes do not overlap at this point.
    if (pt.getDistance() > 0.0f) return 0;
    Collider* c0 = ColliderOf(w0->getCollisionObject(), index0);
    Collider* c1 = ColliderOf(w1->getCollisionObject(), index1);
    if (!c0 || !c1 || c0 == c1) return 0;
    // The collider registered first is `a`, whichever way round Bullet reports the pair, so a pair
    // keeps one key from step to step.
    const bool firstIs0 = c0->sequence_ < c1->sequence_;
    Collider* a = firstIs0 ? c0 : c1;
    Collider* b = firstIs0 ? c1 : c0;
    auto [it, added] = found.try_emplace(PairKey{a->sequence_, b->sequence_});
    PairState& s = it->second;
    if (added) {
      s.a = a;
      s.b = b;
      s.trigger = true;
      s.point = 0.5f * (FromBullet(pt.getPositionWorldOnA()) + FromBullet(pt.getPositionWorldOnB()));
    }
    return 0;
  }
};

// Builds the map of pairs for this step from two sources: contact manifolds for solid pairs, and
// fresh overlap tests for triggers. The map is sorted by key, so events of one kind come out in
// registration order, not in Bullet's order.
void PhysicsWorld::CollectEvents() {
  std::map<PairKey, PairState> current;
  btCollisionDispatcher& dispatcher = bullet_->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      Collider* c0 = ColliderOf(m->getBody0(), pt.m_index0);
      Collider* c1 = ColliderOf(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      // Trigger pairs are tested afresh below: a manifold keeps sliding points too long.
      if (c0->IsTrigger() || c1->IsTrigger()) continue;
      const float distance = pt.getDistance();
      if (distance > TOUCH_SLOP) continue;
      const bool firstIs0 = c0->sequence_ < c1->sequence_;
      Collider* a = firstIs0 ? c0 : c1;
      Collider* b = firstIs0 ? c1 : c0;
      const PairKey key{a->sequence_, b->sequence_};
      auto [it, added] = current.try_emplace(key);
      PairState& s = it->second;
      // Of several points for one pair the deepest is kept: after a distance of 0.001, a point at
      // -0.003 replaces it.
      if (!added && distance >= s.depth) continue;
      s.a = a;
      s.b = b;
      s.trigger = false;
      s.depth = distance;
      s.point = 0.5f * (FromBullet(pt.getPositionWorldOnA()) + FromBullet(pt.getPositionWorldOnB()));
      const Vec3 normalOnB = FromBullet(pt.m_normalWorldOnB);  // from body 1 towards body 0
      // The stored normal points from `b` towards `a`, so it is turned round when `a` is Bullet's
      // second body.
      s.normalOnA = firstIs0 ? normalOnB : -normalOnB;
      auto velocity = [](Collider* c) {
        RigidBody* body = c->AttachedBody();
        return body && body->slot_ ? body->slot_->velocityBeforeStep : Vec3(0.0f);
      };
      // Velocity of `a` as seen from `b`, before the step. A ball falling at (0, -5, 0) on a
      // static floor gives that value if the ball is `a`, and (0, 5, 0) if the floor is.
      s.velocityOfA = velocity(a) - velocity(b);
    }
  }
  // Overlaps of triggers, from the broad phase's pairs.
  btOverlappingPairCache* cache = bullet_->world.getPairCache();
  const int pairCount = cache->getNumOverlappingPairs();
  // Element 0 may be taken only when the array is not empty.
  btBroadphasePair* pairs = pairCount > 0 ? &cache->getOverlappingPairArray()[0] : nullptr;
  for (int i = 0; i < pairCount; ++i) {
    auto* o0 = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    // A trigger object has no contact response, so solid pairs are passed over here.
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) {
      OverlapProbe probe(current);
      bullet_->world.contactPairTest(o0, o1, probe);
    }
  }
  // Just one earlier step is kept, so DeliverEvents must run after each collection; otherwise
  // changes between the skipped steps go unreported.
  previousPairs_ = std::move(pairs_);
  pairs_ = std::move(current);
  eventsPending_ = true;
}

void PhysicsWorld::DeliverEvents() {
  if (!eventsPending_) return;
  // Cleared before any hook runs, so a hook that leads back here does not deliver the same events
  // again.
  eventsPending_ = false;
  enum class Kind { Exit, Enter, Touch };
  struct Pending {
    Kind kind;
    PairKey key;
    PairState state;
  };
  // Events are copied out before any hook is called, because a hook may run Step and replace both
  // maps. Trigger exits come first, then entries, then solid touches.
  std::vector<Pending> events;
  for (const auto& [key, s] : previousPairs_) {
    if (s.trigger && !pairs_.contains(key)) events.push_back({Kind::Exit, key, s});
  }
  for (const auto& [key, s] : pairs_) {
    if (s.trigger && !previousPairs_.contains(key)) events.push_back({Kind::Enter, key, s});
  }
  for (const auto& [key, s] : pairs_) {
    // Solid pairs are reported when they begin; a pair already present in the step before is
    // passed over, and its end raises no event.
    if (!s.trigger && !previousPairs_.contains(key)) events.push_back({Kind::Touch, key, s});
  }
  Log& log = context_.GetLog();
  // A collider disabled or destroyed since (or re-enabled, with a new
  // number) leaves its pairs without an event.
  auto current = [](const Ref<Collider>& c, std::uint64_t sequence) {
    return c && c->world_ != nullptr && c->sequence_ == sequence;
  };
  for (const Pending& e : events) {
    if (!current(e.state.a, e.key.first) || !current(e.state.b, e.key.second)) continue;
    Collider& a = *e.state.a;
    Collider& b = *e.state.b;
    switch (e.kind) {
      case Kind::Exit:
      case Kind::Enter: {
        const bool enter = e.kind == Kind::Enter;
        for (SceneObject* o : Listeners(a)) {
          Deliver(log, *o, [&](Component& c) { enter ? c.OnTriggerEntered(b) : c.OnTriggerExited(b); });
        }
        // Hooks on the first side may have disabled or destroyed either collider, in which case
        // the second side hears nothing.
        if (!current(e.state.a, e.key.first) || !current(e.state.b, e.key.second)) break;
        for (SceneObject* o : Listeners(b)) {
          Deliver(log, *o, [&](Component& c) { enter ? c.OnTriggerEntered(a) : c.OnTriggerExited(a); });
        }
        break;
      }
      case Kind::Touch: {
        const Contact onA{a, b, e.state.point, e.state.normalOnA, e.state.velocityOfA};
        for (SceneObject* o : Listeners(a)) Deliver(log, *o, [&](Component& c) { c.OnContact(onA); });
        if (!current(e.state.a, e.key.first) || !current(e.state.b, e.key.second)) break;
        // The same contact seen from the other side: normal and relative velocity change sign, the
        // point stays.
        const Contact onB{b, a, e.state.point, -e.state.normalOnA, -e.state.velocityOfA};
        for (SceneObject* o : Listeners(b)) Deliver(log, *o, [&](Component& c) { c.OnContact(onB); });
        break;
      }
    }
  }
}

// ---- Ray casts

namespace {
// Keeps the nearest hit whose collider passes the layer and trigger tests. Rejected hits leave the
// ray's length as it was, so it can still reach something behind them.
struct NearestAccepted final : btCollisionWorld::RayResultCallback {
  std::uint32_t layerMask;
  bool includeTriggers;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};

  NearestAccepted(std::uint32_t mask, bool triggers) : layerMask(mask), includeTriggers(triggers) {}

  bool Accepts(const Collider* c) const {
    return c && (LayerBit(c->Layer()) & layerMask) != 0 && (includeTriggers || !c->IsTrigger());
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object->getUserIndex() == STANDALONE_COLLIDER)
      return Accepts(static_cast<const Collider*>(object->getUserPointer()));
    // A body is let through whatever its layers, because its children may be on different ones;
    // addSingleResult then judges the child that was hit.
    return object->getUserIndex() == BODY;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    const btCollisionObject* object = result.m_collisionObject;
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
    // For a compound Bullet gives the child's number as the triangle index. On a standalone mesh
    // it is a real triangle number, so it is used for bodies only.
    Collider* c = ColliderOf(object, object->getUserIndex() == BODY ? child : 0);
    if (!Accepts(c) || result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = object;
    collider = c;
    // Brought into world space when Bullet reports it in the object's axes.
    normal =
        normalInWorldSpace ? result.m_hitNormalLocal : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    return m_closestHitFraction;
  }
};
}  // namespace

std::optional<RayHit> PhysicsWorld::RayCast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                                            TriggerHits triggers) {
  // An infinite distance is accepted and cut to MAX_RAY_DISTANCE below; zero, negative and NaN
  // distances find nothing.
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance <= 0.0f) return std::nullopt;
  const float length = glm::length(direction);
  // Written as a negated comparison so that NaN is refused too. The direction need not be of unit
  // length: (0, 0, -5) with a distance of 10 reaches 10 units, not 50.
  if (!(length > 1e-12f)) return std::nullopt;
  maxDistance = std::min(maxDistance, MAX_RAY_DISTANCE);
  const Vec3 unit = direction / length;
  // Objects moved since the last step are hit at their present place. This does what it does in a
  // step, so a ray cast can wake bodies and rebuild shapes.
  PushPoses();
  bullet_->world.updateAabbs();
  const Vec3 to = origin + unit * maxDistance;
  NearestAccepted callback(layerMask, triggers == TriggerHits::Include);
  bullet_->world.rayTest(ToBullet(origin), ToBullet(to), callback);
  if (!callback.collider) return std::nullopt;
  RayHit hit;
  hit.collider = callback.collider;
  // The fraction is relative to the shortened ray: 0.25 of a distance of 8 is 2.
  hit.distance = callback.m_closestHitFraction * maxDistance;
  hit.point = origin + unit * hit.distance;
  const Vec3 n = FromBullet(callback.normal);
  const float nl = glm::length(n);
  // If Bullet gives a zero normal, the one returned points back along the ray.
  hit.normal = nl > 0.0f ? n / nl : -unit;
  return hit;
}

}  // namespace engine

// The gameplay city's colliders as plain boxes, and bare Bullet stepping them: the
// reference the physics world's figures are held against. Both are made the way
// the peer benchmark's tools (dumpcity, barecity) make them, so the figures here and
// there are of the same work: every collider a box of its scaled half extents (a
// capsule by its box), scenery and triggers as plain collision objects, each body a
// compound of its boxes (kinematic ones without mass, the dynamic one of 70 kg), all
// of them kept awake, Bullet's defaults otherwise, stepSimulation(0.02, 0) a step.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace bench {

struct CityBox {
    char kind;  // S static, T trigger, D dynamic body's, K kinematic body's
    bp::Vec3 center;
    bp::Vec3 half;
    bp::Quat rotation;
    int body;   // -1 for scenery; bodies are numbered as first met
};

// The colliders in the world now, in scene order, as dumpcity writes them.
inline std::vector<CityBox> cityBoxes(bp::Engine& engine) {
    std::vector<CityBox> out;
    std::map<const bp::RigidBody*, int> ids;
    engine.scene().forEachObject([&](bp::Object& o) {
        for (const auto& comp : o.components()) {
            const auto* c = dynamic_cast<const bp::Collider*>(comp.get());
            if (!c || !c->inWorld()) continue;
            const bp::RigidBody* rb = c->attachedRigidBody();
            const char kind = rb ? (rb->isKinematic ? 'K' : 'D') : (c->isTrigger() ? 'T' : 'S');
            int id = -1;
            if (rb) id = ids.emplace(rb, static_cast<int>(ids.size())).first->second;
            out.push_back({kind, o.transform().transformPoint(c->center()), c->scaledHalfExtents(), o.transform().rotation(), id});
        }
    });
    return out;
}

// How the benchmarks drive the kinematic bodies, on both sides: each goes round a
// circle of 3 m about where it stood, at 3 m/s, body k a phase of k radians on.
inline bp::Vec3 driveOffset(double t, int k) {
    return bp::Vec3(static_cast<float>(std::sin(t + k)), 0.f, static_cast<float>(std::cos(t + k))) * 3.f;
}

class BareBulletCity {
public:
    explicit BareBulletCity(const std::vector<CityBox>& boxes) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        struct Body {
            char kind;
            btCompoundShape* shape;
            btTransform first;
        };
        std::map<int, Body> bodies;
        for (const CityBox& b : boxes) {
            const btTransform pose(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w),
                                   btVector3(b.center.x, b.center.y, b.center.z));
            shapes_.push_back(std::make_unique<btBoxShape>(
                btVector3(std::max(b.half.x, .01f), std::max(b.half.y, .01f), std::max(b.half.z, .01f))));
            btCollisionShape* box = shapes_.back().get();
            if (b.body < 0) {
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(box);
                o->setWorldTransform(pose);
                world_.addCollisionObject(o.get());
                scenery_.push_back(std::move(o));
                continue;
            }
            auto [at, fresh] = bodies.try_emplace(b.body, Body{b.kind, nullptr, pose});
            if (fresh) {
                shapes_.push_back(std::make_unique<btCompoundShape>());
                at->second.shape = static_cast<btCompoundShape*>(shapes_.back().get());
                at->second.shape->addChildShape(btTransform::getIdentity(), box);
            } else {
                at->second.shape->addChildShape(at->second.first.inverse() * pose, box);
            }
        }
        for (auto& [id, b] : bodies) {
            const bool kinematic = b.kind == 'K';
            btVector3 inertia(0, 0, 0);
            const float mass = kinematic ? 0.f : 70.f;
            if (!kinematic) b.shape->calculateLocalInertia(mass, inertia);
            motions_.push_back(std::make_unique<btDefaultMotionState>(b.first));
            auto rb = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, motions_.back().get(), b.shape, inertia));
            if (kinematic) rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setActivationState(DISABLE_DEACTIVATION);
            world_.addRigidBody(rb.get());
            starts_.push_back(b.first);
            bodies_.push_back(std::move(rb));
        }
    }
    ~BareBulletCity() {
        for (auto& rb : bodies_) world_.removeRigidBody(rb.get());
        for (auto& o : scenery_) world_.removeCollisionObject(o.get());
    }
    BareBulletCity(const BareBulletCity&) = delete;
    BareBulletCity& operator=(const BareBulletCity&) = delete;

    // Moves the kinematic bodies one step along (driveOffset); not part of a step.
    void drive() {
        time_ += 0.02;
        for (std::size_t k = 0; k < bodies_.size(); ++k) {
            if (!bodies_[k]->isKinematicObject()) continue;
            btTransform pose = starts_[k];
            const bp::Vec3 d = driveOffset(time_, static_cast<int>(k));
            pose.setOrigin(pose.getOrigin() + btVector3(d.x, d.y, d.z));
            motions_[k]->setWorldTransform(pose);
        }
    }
    void step() { world_.stepSimulation(0.02f, 0); }

    int sceneryCount() const { return static_cast<int>(scenery_.size()); }
    int bodyCount() const { return static_cast<int>(bodies_.size()); }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> scenery_;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<btTransform> starts_;
    double time_ = 0.0;
};

// The game's own kinematic bodies, driven as BareBulletCity drives its (same order:
// bodies numbered as first met in the scene), by writing their objects' transforms
// as game code does.
class CityCars {
public:
    explicit CityCars(bp::Engine& engine) {
        std::vector<const bp::RigidBody*> seen;
        engine.scene().forEachObject([&](bp::Object& o) {
            for (const auto& comp : o.components()) {
                const auto* c = dynamic_cast<const bp::Collider*>(comp.get());
                if (!c || !c->inWorld()) continue;
                bp::RigidBody* rb = c->attachedRigidBody();
                if (!rb || std::find(seen.begin(), seen.end(), rb) != seen.end()) continue;
                const int k = static_cast<int>(seen.size());
                seen.push_back(rb);
                if (rb->isKinematic) cars_.push_back({&rb->object(), rb->object().transform().position(), k});
            }
        });
    }
    void drive() {
        time_ += 0.02;
        for (const Car& c : cars_) c.object->transform().setPosition(c.start + driveOffset(time_, c.k));
    }
    // Back where they stood.
    void park() {
        for (const Car& c : cars_) c.object->transform().setPosition(c.start);
    }
    int count() const { return static_cast<int>(cars_.size()); }

private:
    struct Car {
        bp::Object* object;
        bp::Vec3 start;
        int k;
    };
    std::vector<Car> cars_;
    double time_ = 0.0;
};

}  // namespace bench

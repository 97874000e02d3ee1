// NavigationSystem: the engine system that bakes the scene's navigation mesh when
// a scene loads and moves every NavAgent over it with one crowd, at the fixed
// physics step (so agents are deterministic and still at time scale 0). Add it
// after the PhysicsWorld: engine.addSystem(std::make_unique<NavigationSystem>()).
//
// Scene settings "navigation": {"agentRadius": 0.5, "agentHeight": 2,
// "maxClimb": 0.4, "maxSlope": 45, "cellSize": 0.2} (metres, degrees; these are
// the defaults). The bake reads the scene's static colliders (NavSceneGeometry.h)
// at load, and once more at the first physics step, so floors that the level's
// start-up switches on are walked too; rebuild() bakes again on request.
// With a cache folder (setCache) a mesh whose geometry and settings were baked
// before is read from there instead (NavMeshCache.h).
//
// Told where the player watches from (setViewpointSource: the active cameras),
// the system steps agents far from every viewpoint less often and more cheaply,
// drawing them in between (CrowdTuning.h has the distances and rates). Without
// viewpoints every agent is stepped in full every step.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavSceneGeometry.h"

namespace bp {

class NavAgent;

class NavigationSystem : public EngineSystem {
public:
    // Fills the boxes the mesh is baked from.
    using GeometrySource = std::function<void(Engine&, std::vector<NavBox>&)>;
    // Fills the points the player watches from (cleared before each call; none is
    // allowed), asked once a physics step.
    using ViewpointSource = std::function<void(Engine&, std::vector<Vec3>&)>;

    explicit NavigationSystem(GeometrySource source = &gatherStaticColliders);
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    const NavMesh& mesh() const { return mesh_; }
    const NavBakeSettings& settings() const { return settings_; }
    void setCache(NavMeshCache cache) { cache_ = std::move(cache); }
    const NavMeshCache& cache() const { return cache_; }
    // Whether the mesh now in use came from the cache (false: baked).
    bool meshFromCache() const { return meshFromCache_; }
    // Bakes again from the scene now; agents are put back on the new mesh and keep
    // their destinations. Returns false (and logs why) when the bake failed.
    bool rebuild(Engine& engine);

    void setViewpointSource(ViewpointSource source) { viewpointSource_ = std::move(source); }

    // Agents on the crowd now, and those of them stepped as far ones (for tests
    // and tools).
    int agentCount() const;
    int farAgentCount() const;
    bool isFar(const NavAgent& agent) const;

    void physicsStep(Engine& engine, float dt) override;
    void sceneLoaded(Engine& engine, const nlohmann::json& settings) override;
    void sceneUnloading(Engine& engine) override;

    struct Impl;

private:
    friend class NavAgent;
    void attach(NavAgent& agent);
    void detach(NavAgent& agent);
    // Works out where the agent's destination takes it; false when it cannot go.
    bool route(NavAgent& agent);
    // Moves the agent's crowd slot to the mesh point nearest `position`.
    bool place(NavAgent& agent, const Vec3& position);

    bool bakeFromScene(Engine& engine);
    void recheckGeometry(Engine& engine);
    // The parts of a physics step, in order, and what they are made of.
    void prepareAgent(NavAgent& agent, int phase, float dt);
    bool takeGameRequests(NavAgent& agent);
    void setStepParams(NavAgent& agent);
    float brakingSpeed(const NavAgent& agent) const;
    void stepCrowd(int phase, float dt);
    void writeBack(NavAgent& agent, float dt);
    void readCrowdState(NavAgent& agent);
    void placeObject(NavAgent& agent, float dt);
    void turnObject(NavAgent& agent, float dt);
    void chooseTier(NavAgent& agent, int phase) const;

    GeometrySource source_;
    NavMesh mesh_;
    NavBakeSettings settings_;
    std::vector<NavBox> bakedBoxes_;
    std::vector<NavBox> scratchBoxes_;
    std::vector<NavAgent*> agents_;
    ViewpointSource viewpointSource_;
    std::vector<Vec3> viewpoints_;
    unsigned stepCount_ = 0;
    bool recheckGeometry_ = false;
    NavMeshCache cache_;
    bool meshFromCache_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bp

/*
 * Builds small physics scenes for tests and records which colliders met. Each test starts from a
 * reset engine with physics installed, makes objects with Ball or Box, moves them with Place,
 * advances time with Step and reads the outcome through Hits. Moving an object reports nothing by
 * itself; contacts are found in the next Step.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/Physics2D.h"

/// Remembers the names of the objects whose colliders touched its own.
struct HitRecorder : engine::Component {
    std::vector<std::string> hits;
    // Stores a copy of the name, so the entry outlives the other object.
    void OnTriggerEnter(engine::Collider2D& other) override { hits.push_back(other.gameObject()->name); }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Engine::Reset(true);
        engine::Physics2D::Install();
    }
    void TearDown() override {
        engine::Engine::Reset(true);
        // Also puts gravity back to its defaults, so a test may change it.
        engine::Physics2D::Reset();
    }

    static void Step(int n = 1) {
        // Steps physics alone, without a frame: objects passed to Destroy go only at the next
        // Engine::Frame.
        for (int i = 0; i < n; ++i) engine::Physics2D::Step(0.02f);
    }

    /// A transform-driven ball: dynamic body, gravity scale 0, circle trigger.
    static engine::GameObject* Ball(const std::string& name, engine::Vec2 at, float radius = 0.25f) {
        auto* go = engine::GameObject::Create(name);
        go->transform.localPosition = {at.x, at.y, 0};
        auto* rb = go->AddComponent<engine::Rigidbody2D>();
        // Without gravity the ball stays where Place put it, however many steps run.
        rb->gravityScale = 0;
        go->AddComponent<engine::CircleCollider2D>()->radius = radius;
        go->AddComponent<HitRecorder>();
        return go;
    }

    /// A box trigger with an optional body type (none: static, no rigidbody).
    static engine::GameObject* Box(const std::string& name, engine::Vec2 at, engine::Vec2 size = {1, 1},
                                   const engine::Rigidbody2D::BodyType* type = nullptr) {
        auto* go = engine::GameObject::Create(name);
        go->transform.localPosition = {at.x, at.y, 0};
        // The type is read here only, so a pointer to a local is enough.
        if (type) go->AddComponent<engine::Rigidbody2D>()->bodyType = *type;
        go->AddComponent<engine::BoxCollider2D>()->size = size;
        go->AddComponent<HitRecorder>();
        return go;
    }

    // The object must carry a HitRecorder, since the lookup is dereferenced unchecked.
    static std::vector<std::string>& Hits(engine::GameObject* go) { return go->GetComponent<HitRecorder>()->hits; }
    // Sets the local position, so a child is placed relative to its parent, and depth returns to
    // 0.
    static void Place(engine::GameObject* go, engine::Vec2 at) { go->transform.localPosition = {at.x, at.y, 0}; }
};

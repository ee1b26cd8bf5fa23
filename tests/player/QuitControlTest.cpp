// How a person ends a running player: q or Esc, unless the game has the key;
// Ctrl-C and SIGTERM, whatever the frame is doing.
#include <gtest/gtest.h>

#include <csignal>

#include "host/app/Application.h"
#include "host/input/Input.h"
#include "host/scene/SceneObject.h"
#include "host/time/Clock.h"
#include "host/ui/EventSystem.h"
#include "host/ui/InputField.h"
#include "player/QuitControl.h"
#include "support/EngineFixture.h"

namespace resident::player {

namespace {

// One engine per case: a quit request cannot be taken back.
struct CaseEngine {
    explicit CaseEngine(host::RuntimePlatform platform) : engine(std::make_unique<host::ManualClock>()) {
        host::ApplicationSettings settings;
        settings.platform = platform;
        settings.persistentDataPath = data.path();
        host::Application::Configure(settings);
    }
    void Step() {
        static_cast<host::ManualClock&>(engine.clock()).Advance(1.0 / 60);
        engine.RunFrame();
    }
    // A key pressed and let go across two frames; whether the engine was asked to stop.
    bool Press(host::KeyCode key) {
        host::Input::InjectKeyDown(key);
        Step();
        host::Input::InjectKeyUp(key);
        Step();
        return engine.quitRequested();
    }

    host::test::TempDir data;
    host::Engine engine;
};

TEST(QuitControlTest, QAndEscQuitUnlessTheGameOwnsTheKey) {
    struct Case {
        const char* name;
        host::RuntimePlatform platform;
        host::KeyCode key;
        bool typing;
        bool quits;
    };
    using P = host::RuntimePlatform;
    using K = host::KeyCode;
    const Case cases[] = {
        {"q", P::LinuxPlayer, K::Q, false, true},
        {"Esc", P::LinuxPlayer, K::Escape, false, true},
        {"another key", P::LinuxPlayer, K::W, false, false},
        {"Esc as Android's back key", P::Android, K::Escape, false, false},
        {"q on Android", P::Android, K::Q, false, true},
        {"q typed into a text field", P::LinuxPlayer, K::Q, true, false},
        {"Esc ending the edit of a text field", P::LinuxPlayer, K::Escape, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaseEngine run(c.platform);
        host::SceneObject* holder = host::SceneObject::Create("Field");
        auto* field = holder->AddComponent<host::InputField>();
        if (c.typing) {
            run.engine.Service<host::EventSystem>().SetSelectedObject(holder);
            field->ActivateInputField();
        }
        QuitControl quit(run.engine);
        EXPECT_EQ(run.Press(c.key), c.quits);
        EXPECT_EQ(quit.signal(), 0);
    }
}

TEST(QuitControlTest, CtrlCAndSigtermEndTheRunAndThePreviousHandlersComeBack) {
    for (int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(number);
        CaseEngine run(host::RuntimePlatform::LinuxPlayer);
        struct sigaction before {};
        sigaction(number, nullptr, &before);
        {
            QuitControl quit(run.engine);
            run.Step();
            EXPECT_FALSE(run.engine.quitRequested());
            std::raise(number);  // with the handler in place the test program goes on
            run.Step();
            EXPECT_TRUE(run.engine.quitRequested());
            EXPECT_EQ(quit.signal(), number);
        }
        struct sigaction after {};
        sigaction(number, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

}  // namespace

}  // namespace resident::player

#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BattleRules.h"
#include "CombatText.h"
#include "DemoTerms.h"
#include "DemoUnit.h"
#include "host/graphics/Camera.h"
#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/tasks/Task.h"
#include "host/ui/Button.h"
#include "host/ui/Text.h"

namespace demo {

// The auto-battle on the template "BattleField": two small teams trade blows
// on a timer while the field sways under a following camera. Every blow shows
// as floating combat text, a pooled hit effect and a sound; the HUD counts the
// rounds and the teams' health in the player's language. Everything resident
// comes from the GameMgr registry.
class DemoBattle final : public resident::host::Component {
public:
    static void RegisterType();

    resident::host::Ref<resident::host::Camera> BattleCamera;
    resident::host::Ref<resident::host::SceneObject> Anchor;  // what the camera follows; sways
    resident::host::Ref<resident::host::SceneObject> FloatingTextRoot;
    std::vector<resident::host::Ref<DemoUnit>> Units;
    resident::host::Ref<resident::host::Text> RoundText;
    resident::host::Ref<resident::host::Text> BlueText;
    resident::host::Ref<resident::host::Text> RedText;
    resident::host::Ref<resident::host::Text> BannerText;
    resident::host::Ref<resident::host::Text> HintText;
    resident::host::Ref<resident::host::Text> ReturnLabel;
    resident::host::Ref<resident::host::Button> ReturnButton;
    float AttackInterval = 0.3f;
    float RoundPause = 1.5f;
    float SwayAmplitude = 2.5f;
    float SwaySpeed = 0.35f;

    static constexpr const char* kStartedNotification = "Demo.BattleStarted";
    static constexpr const char* kReturnNotification = "Demo.ReturnToLogin";

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Settings {
        std::string backend = "Auto";
        std::uint64_t seed = 7;
        std::int64_t returnAfterFrames = 0;  // 0: only the button or the key returns
    };

    resident::host::Task<void> Prepare();
    resident::host::Task<std::string> LoadText(std::string name);
    Settings ReadSettings(const std::string& json) const;
    void BeginRound();
    void Strike();
    void EndRound(int winner);
    void SpawnHitEffect(resident::host::Vec3 at);
    void UpdateHud();
    std::string Counters() const;
    void CycleBackend();
    void SwitchLanguage();
    void ReturnToLogin();
    void StartMusicWhenListed();
    DemoUnit* NextAttacker();
    DemoUnit* PickTarget(int team, bool ally);
    int TeamHp(int team) const;

    resident::host::Task<void> prepare_;
    std::unique_ptr<BattleRules> rules_;
    std::unique_ptr<CombatText> text_;
    DemoTerms terms_;
    Settings settings_;
    bool ready_ = false;
    bool returning_ = false;
    bool music_ = false;
    int round_ = 0;
    int roundsDone_ = 0;
    int turn_ = 0;
    int blows_ = 0;
    float clock_ = 0;
    float pause_ = 0;
    float swayTime_ = 0;
    std::int64_t frames_ = 0;
    std::int32_t effectsSpawned_ = 0;
    std::set<std::int32_t> effectObjects_;
};

}  // namespace demo

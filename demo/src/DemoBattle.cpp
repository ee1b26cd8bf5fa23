/*
 * Loads the term table, the settings and the glyph atlas in a coroutine, then plays rounds from
 * the per-frame update until a key, the button or a frame limit sends the game back to login.
 * Updates do nothing before ready_ is set and nothing after returning_ is. In between, frame time
 * gathers in clock_ and is spent on strikes; a strike that empties a team sets pause_, and when
 * that runs out the next round begins. Rolls and target choices draw from one seeded generator, so
 * the order of those calls shapes the battle.
 */
#include "DemoBattle.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "DemoVersion.h"
#include "core/INotificationCentre.h"
#include "crates/AssetHandle.h"
#include "crates/AssetType.h"
#include "crates/TextAsset.h"
#include "floatingtext/DamageTextGlyphAtlas.h"
#include "host/app/Application.h"
#include "host/input/Input.h"
#include "host/json/JsonParse.h"
#include "host/localization/Localization.h"
#include "host/log/Log.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "resources/AudioMgr.h"
#include "resources/PoolManager.h"
#include "resources/ResMgr.h"
#include "startup/GameMgr.h"
#include "startup/ReturnLoginSceneLogic.h"

namespace demo {

using namespace resident;
using resident::GameMgr;

namespace {

// The Chinese names double as the keys of the term table, so callers pass the result through
// terms_ for display; the log prints it as it is. Team 0 is blue.
const char* TeamTerm(int team) {
    return team == 0 ? "蓝队" : "红队";
}

}  // namespace

void DemoBattle::RegisterType() {
    host::TypeRegistry::Register<DemoBattle>("DemoBattle")
        .Field("BattleCamera", &DemoBattle::BattleCamera)
        .Field("Anchor", &DemoBattle::Anchor)
        .Field("FloatingTextRoot", &DemoBattle::FloatingTextRoot)
        .Field("Units", &DemoBattle::Units)
        .Field("RoundText", &DemoBattle::RoundText)
        .Field("BlueText", &DemoBattle::BlueText)
        .Field("RedText", &DemoBattle::RedText)
        .Field("BannerText", &DemoBattle::BannerText)
        .Field("HintText", &DemoBattle::HintText)
        .Field("ReturnLabel", &DemoBattle::ReturnLabel)
        .Field("ReturnButton", &DemoBattle::ReturnButton)
        .Field("AttackInterval", &DemoBattle::AttackInterval)
        .Field("RoundPause", &DemoBattle::RoundPause)
        .Field("SwayAmplitude", &DemoBattle::SwayAmplitude)
        .Field("SwaySpeed", &DemoBattle::SwaySpeed);
}

// Loading carries on over later frames; Update may run meanwhile and returns at once until Prepare
// sets ready_.
void DemoBattle::Start() {
    prepare_ = Prepare();
    prepare_.Forget();
}

void DemoBattle::OnDestroy() {
    text_.reset();
}

// The name is taken by value so that the coroutine keeps its own copy across the wait. A missing
// asset and an empty one both give an empty string and a warning, never a failure for the caller.
host::Task<std::string> DemoBattle::LoadText(std::string name) {
    auto handle = co_await GameMgr::ResMgr->LoadAssetAsync(name, crates::AssetType::Of<crates::TextAsset>("text"));
    std::string text;
    // The text is copied out before the handle is released, as the asset may not outlast it.
    if (auto* asset = handle ? handle->GetAsset<crates::TextAsset>() : nullptr) text = std::string(asset->text());
    if (handle) handle->Release();
    if (text.empty()) host::Log::Warning("[Demo] no content text " + name);
    co_return text;
}

// Text that does not parse to an object leaves the defaults in place: "Auto", seed 7 and no
// automatic return. An absent key keeps its own default. The environment variable is read last and
// wins over them; a value without digits reads as 0, which turns the automatic return off.
DemoBattle::Settings DemoBattle::ReadSettings(const std::string& json) const {
    Settings settings;
    if (auto parsed = host::json::TryParse(json); parsed && parsed->is_object()) {
        settings.backend = parsed->value("FloatingTextBackend", settings.backend);
        settings.seed = parsed->value("Seed", settings.seed);
    }
    // A run that must end on its own (a test) says after how many battle
    // frames the game goes back to the login screen, as the button would,
    // and after how many frames of the next pass's battle it quits.
    if (const char* after = std::getenv("DEMO_RETURN_AFTER_FRAMES"); after && *after)
        settings.returnAfterFrames = std::atoll(after);
    return settings;
}

host::Task<void> DemoBattle::Prepare() {
    const std::string language = host::Localization::CurrentLanguage();
    const std::string code = DemoTerms::CodeFor(language);
    // Taken before the first wait and held by the coroutine itself, so the checks below need not
    // touch a component that may be gone.
    const auto token = destroyCancellationToken();
    // After every wait the battle may be gone (a return to login tears it down).
    const std::string table = co_await LoadText("BattleTerms_" + code);
    if (token.isCancellationRequested()) co_return;
    std::string error;
    if (!terms_.Load(table, &error)) host::Log::Warning("[Demo] " + error);
    const std::string settings = co_await LoadText("BattleSettings");
    if (token.isCancellationRequested()) co_return;
    settings_ = ReadSettings(settings);

    using Atlas = Game::FloatingText::DamageTextGlyphAtlas;
    auto font =
        co_await GameMgr::ResMgr->LoadAssetAsync("DamageFont_" + code, crates::AssetType::Of<Atlas>("glyphatlas"));
    // The loaded handle has no owner yet, so leaving here has to release it.
    if (token.isCancellationRequested()) {
        if (font) font->Release();
        co_return;
    }
    Atlas* atlas = font ? font->GetAsset<Atlas>() : nullptr;
    if (font) {
        // The battle's object keeps the atlas loaded for as long as it lives.
        font->Require(&sceneObject());
        // Drops the reference from the load only after Require has tied the atlas to the battle's
        // object. The other way round, the atlas could be unloaded in between.
        font->Release();
    }
    host::SceneObject* textRoot = FloatingTextRoot.get() ? FloatingTextRoot.get() : &sceneObject();
    text_ = std::make_unique<CombatText>(*textRoot, *BattleCamera.get(), atlas,
                                         CombatText::ParseBackend(settings_.backend));
    rules_ = std::make_unique<BattleRules>(settings_.seed);

    if (auto* button = ReturnButton.get()) button->onClick.AddListener([this] { ReturnToLogin(); });
    // Where Esc is the platform's back key the controller hands it to the game
    // (elsewhere the player keeps Esc to quit).
    if (GameMgr* controller = GameMgr::Instance.get()) {
        // The controller can outlive this battle and still hold the callback, so it captures a Ref
        // and checks it rather than using a bare this.
        host::Ref<DemoBattle> self(this);
        controller->OnEscapeDown = [self] {
            if (DemoBattle* battle = self.get()) battle->ReturnToLogin();
        };
    }
    // Set only once text_ and rules_ exist, because Update and Strike use them without a null
    // check.
    ready_ = true;
    StartMusicWhenListed();
    BeginRound();
    host::Log::Info("[Demo] battle started at frame " + std::to_string(host::Time::frameCount()) + ": language " +
                    language + ", " + std::to_string(terms_.size()) + " terms, glyph atlas " +
                    (atlas ? atlas->LanguageName() : std::string("none")) + ", floating text backend " +
                    text_->activeBackendName() + ", main logic " + std::to_string(kMainLogicVersion));
    if (GameMgr::NC.get()) GameMgr::NC->Post(kStartedNotification);
}

void DemoBattle::StartMusicWhenListed() {
    // A new audio manager (after a return to login) reads its list of sounds
    // a few frames after the battle opens; music asked for before that is lost.
    std::string bundle;
    // Tried from Prepare and then on every active frame until the theme resolves; music_ turns the
    // later calls into no-ops. The bundle name is only the lookup's output and is not used.
    if (music_ || !GameMgr::AudioMgr.get() || !GameMgr::AudioMgr->TryResolveAudioAsset("BattleTheme", bundle)) return;
    music_ = true;
    GameMgr::AudioMgr->PlayMusic("BattleTheme");
}

// Resets what belongs to one round. turn_ is left alone, so the order of attackers carries on from
// the round before.
void DemoBattle::BeginRound() {
    ++round_;
    blows_ = 0;
    clock_ = 0;
    for (auto& unit : Units)
        if (auto* u = unit.get()) u->Revive();
    if (auto* banner = BannerText.get()) banner->text.clear();
    UpdateHud();
}

void DemoBattle::Update() {
    if (!ready_ || returning_) return;
    // The count is raised before the comparison and so starts at 1, which is why a limit of 0
    // never matches.
    if (++frames_ == settings_.returnAfterFrames) return ReturnToLogin();
    StartMusicWhenListed();
    const float dt = host::Time::deltaTime();
    swayTime_ += dt;
    if (auto* anchor = Anchor.get()) {
        auto p = anchor->transform().localPosition();
        p.x = SwayAmplitude * std::sin(swayTime_ * SwaySpeed);
        anchor->transform().setLocalPosition(p);
    }
    // Keys are read ahead of the pause check, so they also work while the winner's banner is up.
    if (host::Input::GetKeyDown(host::KeyCode::R)) return ReturnToLogin();
    if (host::Input::GetKeyDown(host::KeyCode::B)) CycleBackend();
    if (host::Input::GetKeyDown(host::KeyCode::L)) return SwitchLanguage();
    // clock_ stands still during the pause, and BeginRound zeroes it, so no blows pile up for the
    // new round.
    if (pause_ > 0) {
        pause_ -= dt;
        if (pause_ <= 0) BeginRound();
        return;
    }
    clock_ += dt;
    // Spends the gathered time in whole intervals and keeps the rest: at 0.3 per blow, a frame of
    // 0.7 gives two blows and leaves about 0.1. The pause_ test stops the loop as soon as a strike
    // ends the round.
    while (clock_ >= AttackInterval && pause_ <= 0) {
        clock_ -= AttackInterval;
        Strike();
    }
}

DemoUnit* DemoBattle::NextAttacker() {
    // Blue and red take turns; within a team the living fighters take turns.
    for (std::size_t tries = 0; tries < Units.size() * 2; ++tries) {
        // turn_ walks Units in list order, so that order decides who follows whom. It stays one
        // past the unit found, where the next call resumes. An empty list never gets here, since
        // the loop bound is then 0 and the remainder is not taken.
        DemoUnit* unit = Units[static_cast<std::size_t>(turn_++) % Units.size()].get();
        if (unit && unit->alive()) return unit;
    }
    return nullptr;
}

// With ally set the candidates are the living members of the given team, the attacker included;
// otherwise they are its living opponents. Null means there is no candidate, and then no number is
// drawn.
DemoUnit* DemoBattle::PickTarget(int team, bool ally) {
    std::vector<DemoUnit*> candidates;
    for (auto& ref : Units) {
        DemoUnit* unit = ref.get();
        if (!unit || !unit->alive() || (unit->Team == team) != ally) continue;
        // Allies at full health are left out, so a heal with nobody hurt comes back null and
        // Strike can turn it into a hit.
        if (ally && unit->hp() >= unit->MaxHp) continue;
        candidates.push_back(unit);
    }
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<std::size_t>(rules_->Pick(static_cast<std::int32_t>(candidates.size())))];
}

// Plays one blow from start to end: attacker, roll, target, popup, health, sound, HUD, and last
// the check for the end of the round, which needs the new health.
void DemoBattle::Strike() {
    DemoUnit* attacker = NextAttacker();
    if (!attacker) return;
    Blow blow = rules_->Roll(attacker->fighter());
    DemoUnit* target = nullptr;
    if (blow.kind == BlowKind::Heal) target = PickTarget(attacker->Team, true);
    if (!target) {
        // Nobody to heal: the healer strikes instead.
        if (blow.kind == BlowKind::Heal) blow.kind = BlowKind::Hit;
        target = PickTarget(attacker->Team, false);
    }
    // No living opponent either; the blow is dropped uncounted, though the turn and the dice have
    // already moved on.
    if (!target) return;
    ++blows_;
    attacker->Lunge();
    auto at = target->transform().position();
    at.y += 1.6f;
    // Shows the rolled amount, not the change in the target's health, which is applied just below.
    text_->ShowBlow(at, blow);
    if (blow.kind == BlowKind::Heal) {
        target->Heal(blow.amount);
        if (GameMgr::AudioMgr.get()) GameMgr::AudioMgr->Play(&sceneObject(), "Heal");
    } else {
        target->TakeDamage(blow.amount);
        SpawnHitEffect(target->transform().position() + host::Vec3{0, 0.6f, -0.1f});
        if (GameMgr::AudioMgr.get())
            GameMgr::AudioMgr->Play(&sceneObject(), blow.kind == BlowKind::Critical ? "Crit" : "Hit");
    }
    UpdateHud();
    // The comparison with exactly 0 relies on hp() not falling below zero, and 1 - Team on teams
    // being numbered 0 and 1.
    if (TeamHp(target->Team) == 0) EndRound(1 - target->Team);
}

void DemoBattle::SpawnHitEffect(host::Vec3 at) {
    if (!GameMgr::PoolManager.get()) return;
    // The effect may arrive after the battle is gone, so the callback checks this Ref before it
    // touches any member.
    host::Ref<host::SceneObject> self(&sceneObject());
    GameMgr::PoolManager
        ->SpawnAsync("HitEffect",
                     [this, self, at](host::SceneObject* effect) {
                         if (!effect || !self.get() || !GameMgr::PoolManager.get()) return;
                         effect->transform().setPosition(at);
                         ++effectsSpawned_;
                         // Ids go into a set, so an object handed out again by the pool counts
                         // once. Comparing its size with effectsSpawned_ shows how much was
                         // reused.
                         effectObjects_.insert(effect->instanceId());
                         GameMgr::PoolManager->UnSpawn(effect, 0.35f);
                     })
        .Forget();
}

void DemoBattle::EndRound(int winner) {
    ++roundsDone_;
    // RoundPause must be above zero: a positive pause_ is what stops the strikes and later leads
    // Update to BeginRound.
    pause_ = RoundPause;
    if (auto* banner = BannerText.get()) banner->text = terms_.Format("{0}获胜", terms_.Get(TeamTerm(winner)));
    host::Log::Info("[Demo] round " + std::to_string(round_) + " won by " + TeamTerm(winner) + " after " +
                    std::to_string(blows_) + " blows; " + Counters());
}

// text_ can be empty, in which case the line reports 0 texts and "none".
std::string DemoBattle::Counters() const {
    return std::to_string(frames_) + " battle frames; " + std::to_string(text_ ? text_->spawned() : 0) +
           " floating texts (" + (text_ ? text_->activeBackendName() : "none") + "); " +
           std::to_string(effectsSpawned_) + " hit effects from " + std::to_string(effectObjects_.size()) +
           " pooled objects";
}

int DemoBattle::TeamHp(int team) const {
    int hp = 0;
    for (auto& ref : Units)
        if (auto* unit = ref.get(); unit && unit->Team == team) hp += unit->hp();
    return hp;
}

// Rewrites every label from the current state, so callers need not say what changed. Labels the
// template leaves unset are skipped.
void DemoBattle::UpdateHud() {
    if (auto* t = RoundText.get()) t->text = terms_.Format("第 {0} 回合", std::to_string(round_));
    if (auto* t = BlueText.get()) t->text = terms_.Get("蓝队") + "  " + std::to_string(TeamHp(0));
    if (auto* t = RedText.get()) t->text = std::to_string(TeamHp(1)) + "  " + terms_.Get("红队");
    if (auto* t = ReturnLabel.get()) t->text = terms_.Get("返回登录");
    if (auto* t = HintText.get())
        t->text = terms_.Format("[R] 返回登录   [B] 文字后端: {0}   [L] 语言", text_ ? text_->activeBackendName() : "");
}

// From the automatic choice the first press goes to Instanced, and later ones swap between the
// two; Auto does not come back. The log and the hint name the backend in use, which may not be the
// one just asked for.
void DemoBattle::CycleBackend() {
    using Backend = CombatText::Backend;
    const Backend next = text_->backend() == Backend::Instanced ? Backend::StructuredBuffer : Backend::Instanced;
    text_->SetBackend(next);
    host::Log::Info(std::string("[Demo] floating text backend ") + text_->activeBackendName());
    UpdateHud();
}

// Any language whose name starts with "Chinese" switches to English, and everything else to
// simplified Chinese.
void DemoBattle::SwitchLanguage() {
    // The stored language wins over the package's from the next start of the
    // controller on, so the game goes back to login and comes back in it.
    const bool chinese = host::Localization::CurrentLanguage().starts_with("Chinese");
    const std::string next = chinese ? "English" : "Chinese (Simplified)";
    GameMgr::SaveStoreLanguageCode(GameMgr::LanguageNameToCode(next));
    host::Localization::SetCurrentLanguage(next);
    host::Log::Info("[Demo] language " + next);
    ReturnToLogin();
}

// The button, Esc, R, the language switch and the frame limit all end up here; returning_ lets
// only the first call through and also stops Update.
void DemoBattle::ReturnToLogin() {
    if (returning_) return;
    returning_ = true;
    // The module outlives the scenes, so this counts the battles of the process.
    static int battlesEnded = 0;
    // With a limit of 300, the first battle goes back to login at its frame 300 and the second
    // quits at its own. Without a limit the count still rises, but the game never quits here.
    if (++battlesEnded > 1 && settings_.returnAfterFrames > 0) {
        // A run that ends on its own ends after the second pass's battle.
        host::Log::Info("[Demo] quitting after the second pass; " + Counters());
        host::Application::Quit();
        return;
    }
    if (GameMgr::AudioMgr.get()) GameMgr::AudioMgr->Play("Click", 1.0f);
    host::Log::Info("[Demo] back to the login screen at frame " + std::to_string(host::Time::frameCount()) + " after " +
                    std::to_string(roundsDone_) + " rounds; " + Counters());
    // Posted before the object that starts the teardown is created, while the battle is still in
    // place.
    if (GameMgr::NC.get()) GameMgr::NC->Post(kReturnNotification);
    // The resident layer tears the game down and loads the entry scene again.
    host::SceneObject::Create("ReturnLogin")->AddComponent<ReturnLoginSceneLogic>();
}

}  // namespace demo

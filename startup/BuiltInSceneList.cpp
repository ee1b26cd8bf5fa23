#include "startup/BuiltInSceneList.h"

#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/app/RelativePath.h"
#include "host/json/JsonDocument.h"
#include "host/log/Log.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"

namespace resident {

namespace {

void Build(const BuiltInSceneList::Entry& entry) {
    auto text = host::Application::ReadPackagedFile(entry.templateFile);
    if (!text) {
        host::Log::Error("[Scenes] scene '" + entry.name + "': no template " + entry.templateFile);
        return;
    }
    host::Instantiate(*host::ObjectTemplate::Parse(*text, entry.name));
}

}  // namespace

std::vector<BuiltInSceneList::Entry> BuiltInSceneList::Read() {
    auto text = host::Application::ReadPackagedFile(kListFile);
    if (!text) throw host::IoError("the application folder has no " + std::string(kListFile));
    const host::json::Document document(*text, std::string(kListFile));
    std::vector<Entry> entries;
    for (const auto& item : document->At("scenes").Items()) {
        Entry entry{item.Get<std::string>("name"), item.Get<std::string>("template")};
        if (entry.name.empty()) item.At("name").Fail("a scene needs a name");
        if (host::RelativePath::Check(entry.templateFile, host::RelativePath::Rules::Plain) !=
            host::RelativePath::Fault::None)
            item.At("template").Fail("not a path inside the folder");
        entries.push_back(std::move(entry));
    }
    return entries;
}

int BuiltInSceneList::Register(host::SceneManager& scenes) {
    const auto entries = Read();
    for (const auto& entry : entries) scenes.RegisterBuiltIn(entry.name, [entry](host::Scene&) { Build(entry); });
    return static_cast<int>(entries.size());
}

}  // namespace resident

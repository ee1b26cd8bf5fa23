/*
 * Reads the scene list from the application folder and registers a builder for each entry with the
 * scene manager. Templates are not opened at that point: the builder reads, parses and
 * instantiates them when the manager runs it.
 */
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
    for (const auto& file : entry.templateFiles) {
        auto text = host::Application::ReadPackagedFile(file);
        // A missing file costs only its own root; the loop goes on to the scene's other templates.
        if (!text) {
            host::Log::Error("[Scenes] scene '" + entry.name + "': no template " + file);
            continue;
        }
        host::Instantiate(*host::ObjectTemplate::Parse(*text, entry.name));
    }
}

// Takes the reader of the offending value so that the failure is raised at its place in the list.
void CheckPath(const host::json::Reader& at, const std::string& file) {
    if (host::RelativePath::Check(file, host::RelativePath::Rules::Plain) != host::RelativePath::Fault::None)
        at.Fail("not a path inside the folder");
}

}  // namespace

std::vector<BuiltInSceneList::Entry> BuiltInSceneList::Read() {
    auto text = host::Application::ReadPackagedFile(kListFile);
    if (!text) throw host::IoError("the application folder has no " + std::string(kListFile));
    const host::json::Document document(*text, std::string(kListFile));
    std::vector<Entry> entries;
    for (const auto& item : document->At("scenes").Items()) {
        Entry entry{item.Get<std::string>("name"), {}};
        if (entry.name.empty()) item.At("name").Fail("a scene needs a name");
        // Both forms may appear in one entry, and the single one goes first: "template" A with
        // "templates" [B, C] builds A, B, C.
        if (auto one = item.Member("template")) {
            entry.templateFiles.push_back(one->As<std::string>());
            CheckPath(*one, entry.templateFiles.back());
        }
        if (auto several = item.Member("templates"))
            for (const auto& file : several->Items()) {
                entry.templateFiles.push_back(file.As<std::string>());
                CheckPath(file, entry.templateFiles.back());
            }
        // Reached with no files when both members are absent or when "templates" is an empty
        // array.
        if (entry.templateFiles.empty()) item.Fail("a scene needs a template");
        entries.push_back(std::move(entry));
    }
    return entries;
}

int BuiltInSceneList::Register(host::SceneManager& scenes) {
    // The whole list is read before the first registration, so a malformed entry throws with no
    // scene registered.
    const auto entries = Read();
    // The builder captures the entry by value because `entries` is gone by the time a scene is
    // built.
    for (const auto& entry : entries) scenes.RegisterBuiltIn(entry.name, [entry](host::Scene&) { Build(entry); });
    return static_cast<int>(entries.size());
}

}  // namespace resident

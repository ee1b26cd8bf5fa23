#include "login/LocalizedText.h"

#include "host/localization/Localization.h"
#include "host/object/TypeRegistry.h"
#include "host/ui/Text.h"
#include "registry/LocalLocalizeTool.h"

namespace resident {

void LocalizedText::RegisterType() {
    host::TypeRegistry::Register<LocalizedText>(kTypeName).Field("Term", &LocalizedText::Term);
}

void LocalizedText::Apply() {
    auto* text = sceneObject().GetComponent<host::Text>();
    // Without a table for the language (before one is chosen) the scene's own text stays.
    if (!text || host::Localization::GetTranslation(Term).empty()) return;
    text->text = LocalLocalizeTool::GetLocalTranslate(Term);
}

}  // namespace resident

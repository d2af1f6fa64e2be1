#pragma once

// The application root, as the localization components see it: the current
// language and the translation table. The root (in the application shell)
// registers itself here; the text components and the table only read it, so
// this folder does not depend on the shell.

#include <string>

namespace engine {
class Component;
}

namespace sobremesa::localization {

class Translate;

class LocalizationHost {
public:
    virtual ~LocalizationHost() = default;

    // The current language name, read on every lookup.
    virtual const std::string& CurrentLanguage() const = 0;
    // The translation table, or nullptr when none is wired.
    virtual Translate* GetTranslate() const = 0;

    // The registered host, or nullptr when there is none (a scene started on
    // its own) or the registered one has been destroyed.
    static LocalizationHost* Current();
    // Registers `host`, a component that implements this interface; it stays
    // registered until another one is or it is destroyed.
    static void Register(engine::Component& host);
};

}  // namespace sobremesa::localization

// What the bars and pages ask of the main window to rewrite their texts when
// the interface language changes. The main window implements it.
#pragma once

#include <functional>

class QObject;

class LanguageChangeHost {
public:
    virtual ~LanguageChangeHost() = default;
    // Runs `rewrite` on each change while `receiver` lives.
    virtual void onLanguageChange(QObject* receiver, std::function<void()> rewrite) = 0;
};

#pragma once

// The screens are laid out in the direction of the interface language.

#include <qnamespace.h>
#include <QtGlobal>

namespace quorvane {

enum class AppLocale;

// Right-to-left for Arabic, left-to-right for every other language.
Qt::LayoutDirection layoutDirectionFor(AppLocale locale);
// Lays the application out in the direction of the current language, now
// and whenever the language changes.
void followLanguageDirection();

}  // namespace quorvane

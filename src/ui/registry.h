#pragma once
// The form registry: form name -> factory. The menu, the toolbar and the tests
// open forms by name, with nothing passed and nothing returned; each call makes
// a new, independent copy.
//
//   // in a form's .cpp (the forms are an object library, so this always links):
//   ZRM_REGISTER_FORM("associ", AssociForm)
//
//   if (zrm::registry::has("associ")) mainWindow->openForm("associ");
#include <QString>
#include <QStringList>
#include <functional>

namespace zrm {

class Form;

namespace registry {

using Factory = std::function<Form *()>;

// Adds a factory under a name (matched without regard to case). A second
// registration of the same name is refused (false) and reported.
bool add(const QString &name, Factory factory);
bool has(const QString &name);
// A new copy of the form, not yet shown; nullptr for an unknown name.
Form *create(const QString &name);
QStringList names();    // sorted, lower case

} // namespace registry
} // namespace zrm

#define ZRM_REGISTER_FORM_CAT2(a, b) a##b
#define ZRM_REGISTER_FORM_CAT(a, b) ZRM_REGISTER_FORM_CAT2(a, b)
// Registers Class (default-constructible, derived from zrm::Form) under name.
#define ZRM_REGISTER_FORM(name, Class)                                                     \
    namespace {                                                                            \
    [[maybe_unused]] const bool ZRM_REGISTER_FORM_CAT(zrm_registered_form_, __LINE__) =    \
        ::zrm::registry::add(QStringLiteral(name), [] { return static_cast<::zrm::Form *>(new Class); }); \
    }

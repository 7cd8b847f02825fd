/*
 * Checks the settings table while compiling and applies it to settings objects at run time. The
 * static assertions walk kSettings, so a row that breaks a rule stops the build. The constructor,
 * setDefault and Normalize go through the same rows and reach each field by its member pointer, so
 * a new setting needs a field and a row but no code here.
 */
#include "gallerysettings.h"

namespace brovanta {

namespace {

// Checks of the table's own consistency, made by the compiler.
constexpr char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

constexpr bool SameKey(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (Lower(a[i].unicode()) != Lower(b[i].unicode())) return false;
    return true;
}

// Case is ignored because IniFile matches keys that way. Sections are not compared, so a key may
// not recur even in another section.
constexpr bool KeysAreUnique() {
    for (std::size_t i = 0; i < std::size(kSettings); ++i)
        for (std::size_t j = i + 1; j < std::size(kSettings); ++j)
            if (SameKey(kSettings[i].key, kSettings[j].key)) return false;
    return true;
}

// With every step within 1..kFieldCount and none used twice, each slot of kReadOrder gets a row
// and none stays null.
constexpr bool ReadStepsAreOneEach() {
    std::array<int, kFieldCount> seen{};
    for (const Setting& row : kSettings) {
        if (!row.isField()) continue;
        if (row.readStep > static_cast<int>(kFieldCount)) return false;
        if (seen[static_cast<std::size_t>(row.readStep - 1)]++) return false;
    }
    return true;
}

constexpr bool EachRowHoldsItsKind() {
    for (const Setting& row : kSettings) {
        const bool number = row.kind == SettingKind::Number || row.kind == SettingKind::Choice;
        const bool field = row.flag || row.number || row.text;
        if ((row.flag != nullptr) != (row.kind == SettingKind::Flag)) return false;
        if ((row.number != nullptr) != number) return false;
        if ((row.text != nullptr) != (row.kind == SettingKind::Text)) return false;
        // Pointer, read step and control come together or not at all; the window rows have none of
        // them.
        if (field != row.isField() || field != (row.control != nullptr)) return false;
        if (number && !row.range.contains(row.numberDefault)) return false;
    }
    return true;
}

static_assert(KeysAreUnique(), "each profile key names one entry");
static_assert(ReadStepsAreOneEach(), "each field is read once, in one place of the order");
static_assert(EachRowHoldsItsKind(), "each row points at a field of its kind");

}  // namespace

GallerySettings::GallerySettings() {
    for (const Setting& row : kSettings) row.setDefault(*this);
}

void Setting::setDefault(GallerySettings& settings) const {
    switch (kind) {
        case SettingKind::Flag:
            settings.*flag = numberDefault != 0;
            break;
        case SettingKind::Number:
        case SettingKind::Choice:
            settings.*number = numberDefault;
            break;
        case SettingKind::Text:
            settings.*text = textDefault.toString();
            break;
        case SettingKind::WindowLeft:
        case SettingKind::WindowTop:
            break;
    }
}

// A CountRows of 99 becomes 10, while a SortMode of 7 becomes -1.
void Normalize(GallerySettings& settings) {
    for (const Setting& row : kSettings)
        if (row.number) settings.*row.number = row.bringIntoRange(settings.*row.number);
}

}  // namespace brovanta

#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

#include "gallerysettings.h"
#include "options.h"

namespace brovanta {

// The Options window's controls that show a field of the record, under the names
// kSettings gives them. The rows of kSettings are resolved against this table by the
// compiler: a row that names a control the window lacks, or one of a kind its field
// cannot be shown in, fails the build.
struct OptionsControls {
    template <typename W>
    using Member = W* TOptionsForm::*;
    using AnyMember = std::variant<Member<QCheckBox>, Member<QRadioButton>, Member<NumberField>,
                                   Member<QLineEdit>, Member<QSlider>, Member<QComboBox>>;

    struct Control {
        std::string_view name;
        AnyMember member;
    };

    static constexpr Control kAll[] = {
        {"CheckBox1", &TOptionsForm::CheckBox1},
        {"CheckBox2", &TOptionsForm::CheckBox2},
        {"CheckBox3", &TOptionsForm::CheckBox3},
        {"CheckBox4", &TOptionsForm::CheckBox4},
        {"CheckBox5", &TOptionsForm::CheckBox5},
        {"CheckBox6", &TOptionsForm::CheckBox6},
        {"RadioButton1", &TOptionsForm::RadioButton1},
        {"RadioButton2", &TOptionsForm::RadioButton2},
        {"CheckBox8", &TOptionsForm::CheckBox8},
        {"CheckBox9", &TOptionsForm::CheckBox9},
        {"CheckBox10", &TOptionsForm::CheckBox10},
        {"noHTML", &TOptionsForm::noHTML},
        {"Count_Rows", &TOptionsForm::Count_Rows},
        {"Border1", &TOptionsForm::Border1},
        {"Hirina", &TOptionsForm::Hirina},
        {"Visota", &TOptionsForm::Visota},
        {"SpinEdit1", &TOptionsForm::SpinEdit1},
        {"TrackBar1", &TOptionsForm::TrackBar1},
        {"Edit2", &TOptionsForm::Edit2},
        {"Edit3", &TOptionsForm::Edit3},
        {"Edit4", &TOptionsForm::Edit4},
        {"editbody", &TOptionsForm::editbody},
        {"SortMode", &TOptionsForm::SortMode},
        {"editfont1", &TOptionsForm::editfont1},
        {"editfont2", &TOptionsForm::editfont2},
        {"RadioButton3", &TOptionsForm::RadioButton3},
        {"RadioButton4", &TOptionsForm::RadioButton4},
        {"imageadd", &TOptionsForm::imageadd},
        {"CheckBox7", &TOptionsForm::CheckBox7},
        {"td", &TOptionsForm::td},
        {"LazyLoading", &TOptionsForm::LazyLoading},
        {"HiDpiThumbnails", &TOptionsForm::HiDpiThumbnails},
        {"PopupEscape", &TOptionsForm::PopupEscape},
        {"ConvertAll", &TOptionsForm::ConvertAll},
        {"Albums", &TOptionsForm::Albums},
        {"OtherFormats", &TOptionsForm::OtherFormats},
    };

    static constexpr std::size_t kNone = std::size(kAll);

    // The place of the control called `name` in kAll, or kNone, also for no name (a row
    // without a second control).
    static constexpr std::size_t Find(const char* name) {
        if (!name) return kNone;
        const std::string_view wanted(name);
        for (std::size_t i = 0; i < std::size(kAll); ++i)
            if (kAll[i].name == wanted) return i;
        return kNone;
    }

    // Whether kAll[index] is a control of type W.
    template <typename W>
    static constexpr bool Is(std::size_t index) {
        return index < kNone && std::holds_alternative<Member<W>>(kAll[index].member);
    }

    // The control at kAll[index] in `form`; the index must hold a W.
    template <typename W>
    static W* In(const TOptionsForm& form, std::size_t index) {
        return form.*std::get<Member<W>>(kAll[index].member);
    }
};

// How a field is shown in the window and taken back from it.
enum class BindingKind {
    None,         // not a field, or no controls of the kinds the field needs
    Check,        // a flag in a check box
    RadioPair,    // a flag in two radio buttons: the row's own stands for true
    Text,         // a text in a line
    Number,       // a number in a number field
    QualityPair,  // a number in a number field and the slider beside it
    List,         // a choice as the index of a list
};

struct FieldBinding {
    BindingKind kind = BindingKind::None;
    std::size_t control = OptionsControls::kNone;  // places in OptionsControls::kAll
    std::size_t other = OptionsControls::kNone;
};

// The window's controls for a row of the settings table, as the row's kind needs them.
constexpr FieldBinding BindingOf(const Setting& row) {
    using C = OptionsControls;
    const std::size_t control = C::Find(row.control);
    const std::size_t other = C::Find(row.otherControl);
    const bool single = row.otherControl == nullptr;
    const auto binding = [&](BindingKind kind) { return FieldBinding{kind, control, other}; };
    switch (row.kind) {
        case SettingKind::Flag:
            if (single && C::Is<QCheckBox>(control)) return binding(BindingKind::Check);
            if (C::Is<QRadioButton>(control) && C::Is<QRadioButton>(other))
                return binding(BindingKind::RadioPair);
            break;
        case SettingKind::Text:
            if (single && C::Is<QLineEdit>(control)) return binding(BindingKind::Text);
            break;
        case SettingKind::Number:
            if (single && C::Is<NumberField>(control)) return binding(BindingKind::Number);
            if (C::Is<NumberField>(control) && C::Is<QSlider>(other))
                return binding(BindingKind::QualityPair);
            break;
        case SettingKind::Choice:
            if (single && C::Is<QComboBox>(control)) return binding(BindingKind::List);
            break;
        case SettingKind::WindowLeft:
        case SettingKind::WindowTop:
            break;
    }
    return {};
}

// By row of kSettings: how its field is bound.
inline constexpr std::array<FieldBinding, std::size(kSettings)> kFieldBindings = [] {
    std::array<FieldBinding, std::size(kSettings)> bindings{};
    for (std::size_t i = 0; i < std::size(kSettings); ++i) bindings[i] = BindingOf(kSettings[i]);
    return bindings;
}();

namespace optionschecks {

// The first row of kSettings that is a field with no fitting controls, or the number
// of rows when there is none.
constexpr std::size_t FirstUnboundField() {
    for (std::size_t i = 0; i < std::size(kSettings); ++i)
        if (kSettings[i].isField() && kFieldBindings[i].kind == BindingKind::None) return i;
    return std::size(kSettings);
}

// The first control of the table that shares its name with an earlier one or that no
// row binds, or OptionsControls::kNone when there is none.
constexpr std::size_t FirstStrayControl() {
    const auto& all = OptionsControls::kAll;
    for (std::size_t c = 0; c < std::size(all); ++c) {
        for (std::size_t earlier = 0; earlier < c; ++earlier)
            if (all[earlier].name == all[c].name) return c;
        bool bound = false;
        for (const FieldBinding& b : kFieldBindings)
            bound = bound || (b.kind != BindingKind::None && (b.control == c || b.other == c));
        if (!bound) return c;
    }
    return OptionsControls::kNone;
}

}  // namespace optionschecks

static_assert(optionschecks::FirstUnboundField() == std::size(kSettings),
              "every field of kSettings names Options controls of the kinds it needs");
static_assert(optionschecks::FirstStrayControl() == OptionsControls::kNone,
              "every Options control in the table shows a field, under a name of its own");

}  // namespace brovanta

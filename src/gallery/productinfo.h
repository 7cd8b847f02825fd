#pragma once

#include <QStringView>

namespace brovanta {

// Who made the program: shown in the about box and written into every gallery page.
inline constexpr QStringView kProductName = u"Brovanta";
inline constexpr QStringView kVersion = u"2.1.0";
inline constexpr QStringView kHomePage = u"https://brovanta.example.org/";
inline constexpr QStringView kGalleryHelpPage = u"https://brovanta.example.org/gallery/";
inline constexpr QStringView kAuthor = u"The Brovanta developers";

}  // namespace brovanta

#pragma once

#include <QByteArray>

#include "pagemodel.h"

namespace brovanta {

// The classic page of the model, in Windows-1251, every line ending with CR LF: the head,
// the link up, the sub-albums in rows of their own, then the photos, CountRows cells a
// row. With every extra off it is the page as it always was.
QByteArray ClassicPage(const PageModel& model);

}  // namespace brovanta

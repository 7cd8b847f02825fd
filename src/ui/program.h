#pragma once

#include <QString>
#include <memory>

#include "captiontable.h"
#include "desktopservices.h"
#include "galleryrun.h"
#include "gallerysettings.h"
#include "language.h"

class QApplication;
class QWidget;

namespace brovanta {

class TForm1;
class TViewForm;
class ThelpForm;
class TProgressForm;
class Tnewhelpform;
class TOptionsForm;
class Tpodpis_form;

// Everything the program holds from start to exit: the windows (created once, hidden)
// and the data they share. Windows are handed this object, or the part of it they need;
// none reaches for a global.
struct Program {
    explicit Program(DesktopServices& desktop);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Creates every window, hidden, the main window first.
    void CreateWindows();

    GallerySettings settings;
    CaptionTable captions;
    QString DescriptionFileName;
    RunSnapshot snapshot;
    // Boxes, dialogs, drives and the working profile's place; tests hand their own.
    DesktopServices& desktop;

    std::unique_ptr<TForm1> Form1;
    TViewForm* ViewForm = nullptr;
    TOptionsForm* OptionsForm = nullptr;
    ThelpForm* helpForm = nullptr;
    TProgressForm* ProgressForm = nullptr;
    Tpodpis_form* podpis_form = nullptr;
    Tnewhelpform* newhelpform = nullptr;
};

// The windows' language: the program's own texts and Qt's, for windows made after it.
void SetWindowLanguage(QApplication& app, Language language);

// Names, title, style, font and language of the application object.
void SetUpApplication(QApplication& app, Language language = SystemLanguage());

}  // namespace brovanta

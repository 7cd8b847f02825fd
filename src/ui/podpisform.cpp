#include "podpisform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "desktopservices.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "folderlisting.h"
#include "otherformats.h"
#include "photocost.h"
#include "pictureimage.h"
#include "scale.h"
#include "thumbnail.h"
#include "windowhelpers.h"

namespace brovanta {

namespace {

QString DescriptionFilter() {
    return QCoreApplication::translate("brovanta::Tpodpis_form", "Описания файлов (*.of)");
}
const QString kDescriptionSuffix = QStringLiteral("of");

QLabel* BlueLabel(const char* name, QWidget* parent) {
    auto* label = Named<QLabel>(name, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    return label;
}

constexpr QSize kPreviewSize{377, 285};

// A photo in another format than JPEG is decoded whole, whatever the scale: the coarsest
// scale whose picture still fills the preview is averaged from it.
DecodedPhoto OtherFormatForPreview(const QByteArray& bytes, const QString& path) {
    Picture whole = DecodeOtherPhoto(bytes, path);
    int scale = 3;
    while (scale > 0 && ((whole.width + (1 << scale) - 1) >> scale < kPreviewSize.width() ||
                         (whole.height + (1 << scale) - 1) >> scale < kPreviewSize.height()))
        --scale;
    DecodedPhoto decoded;
    decoded.picture = scale == 0 ? std::move(whole) : ScaleByAreaAverage(whole, scale);
    return decoded;
}

// The photo at the coarsest scale that still fills the preview: a camera's photo at
// one eighth, a small one at its full size. The picture is stretched anyway, and a
// full decode of a large photo would only cost time and memory.
DecodedPhoto DecodeForPreview(const QByteArray& jpeg, const QString& path) {
    if (InOtherFormat(path, jpeg)) return OtherFormatForPreview(jpeg, path);
    DecodedPhoto coarse;
    try {
        coarse = DecodePhoto(jpeg, 3);
    } catch (const Failure&) {
        return DecodePhoto(jpeg, 0);  // its failure, if any, is the one to report
    }
    if (!coarse.picture || coarse.picture->empty()) return DecodePhoto(jpeg, 0);
    const int width = coarse.picture->width;
    const int height = coarse.picture->height;
    for (int scale = 3; scale > 0; --scale) {
        const int factor = 1 << (3 - scale);
        if (width * factor >= kPreviewSize.width() && height * factor >= kPreviewSize.height())
            return scale == 3 ? coarse : DecodePhoto(jpeg, scale);
    }
    return DecodePhoto(jpeg, 0);
}

// Decodes the photo for the preview. Returns the error to show, or empty. A photo that
// cannot be loaded leaves the preview showing what it showed before.
QString LoadPreview(const QString& path, QLabel* target) {
    try {
        const DecodedPhoto decoded =
            DecodeForPreview(ReadWholeFile(path, qint64(kMaxPhotoFileBytes)), path);
        if (decoded.picture) {
            const QImage image = ToImage(*decoded.picture);
            if (!image.isNull()) target->setPixmap(QPixmap::fromImage(image));
        }
        return decoded.decodeError;
    } catch (const Failure& failure) {
        return failure.message();
    }
}

}  // namespace

Tpodpis_form::Tpodpis_form(CaptionTable& captions, const PhotoListAccess& photos,
                           DesktopServices& desktop, QWidget* parent)
    : QDialog(parent), captions_(captions), photos_(photos), desktop_(desktop) {
    setObjectName(QStringLiteral("podpis_form"));
    setWindowTitle(tr("Мастер создания подписей к фотографиям"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setModal(true);
    setFixedSize(416, 469);
    KeepNormalState(this);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(4);

    Label1 = Named<QLabel>("Label1", tr("Идёт обработка фотографий  находящихся по этому адрессу:"),
                           this);
    address = BlueLabel("address", this);
    address->setTextFormat(Qt::PlainText);
    address->setMinimumWidth(1);  // a long path must not widen the window
    col->addWidget(Label1);
    col->addWidget(address);

    Panel1 = Named<QFrame>("Panel1", this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setLineWidth(1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    privewimage = Named<QLabel>("privewimage", Panel1);
    privewimage->setFixedSize(kPreviewSize);
    privewimage->setScaledContents(true);  // stretched to the whole area, proportions lost
    panelLayout->addWidget(privewimage);
    col->addWidget(Panel1, 0, Qt::AlignHCenter);

    auto* nav = new QHBoxLayout;
    SpeedButton1 = Named<QPushButton>("SpeedButton1", tr("<<<Назад"), this);
    countpic = BlueLabel("countpic", this);
    countpic->setAlignment(Qt::AlignCenter);
    SpeedButton2 = Named<QPushButton>("SpeedButton2", tr("Вперёд>>>"), this);
    nav->addWidget(SpeedButton1);
    nav->addWidget(countpic, 1);
    nav->addWidget(SpeedButton2);
    col->addLayout(nav);

    Label2 = Named<QLabel>("Label2",
                           tr("Текст подписи к выбранному изображению:  (enter - вперёд)"), this);
    memo1 = Named<QLineEdit>("memo1", this);
    col->addWidget(Label2);
    col->addWidget(memo1);

    auto* files = new QHBoxLayout;
    SpeedButton3 = Named<QPushButton>("SpeedButton3", tr("Загрузить подписи"), this);
    SpeedButton4 = Named<QPushButton>("SpeedButton4", tr("Сохранить подписи"), this);
    SpeedButton5 = Named<QPushButton>("SpeedButton5", tr("Закрыть"), this);
    files->addWidget(SpeedButton3);
    files->addWidget(SpeedButton4);
    files->addStretch();
    files->addWidget(SpeedButton5);
    col->addLayout(files);

    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5})
        b->setAutoDefault(false);  // Enter belongs to the edit: it moves forward

    connect(SpeedButton1, &QPushButton::clicked, this, &Tpodpis_form::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tpodpis_form::SpeedButton2Click);
    connect(memo1, &QLineEdit::returnPressed, this, &Tpodpis_form::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &Tpodpis_form::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &Tpodpis_form::SpeedButton4Click);
    // Closing drops the text in the edit; what is in the table stays.
    connect(SpeedButton5, &QPushButton::clicked, this, &QDialog::reject);
}

int Tpodpis_form::PhotoCount() const {
    return std::max(0, photos_.PhotoCount());
}

void Tpodpis_form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    CentreOnDesktop(this);

    captions_.ClearCaptions();
    memo1->clear();
    const int count = PhotoCount();
    const QString folder = photos_.CurrentFolder();
    const QString shown = NameForMessage(folder);
    address->setToolTip(shown);
    address->setText(address->fontMetrics().elidedText(shown, Qt::ElideMiddle, width() - 24));

    // Without photos there is nothing to caption: the wizard only shows that.
    const bool any = count > 0;
    position_ = any ? 1 : 0;
    countpic->setText(QStringLiteral("%1/%2").arg(position_).arg(count));
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(any);
    memo1->setEnabled(any);
    SpeedButton4->setEnabled(any);
    if (!any) {
        privewimage->clear();
        return;
    }
    memo1->setFocus();
    // The first photo is shown only when the list has a selection, whichever it is.
    if (photos_.SelectedIndex() >= 0) {
        const QString error = LoadPreview(QDir(folder).filePath(photos_.PhotoName(0)), privewimage);
        if (!error.isEmpty())
            QTimer::singleShot(0, this, [this, error] { desktop_.showFailure(this, error); });
    }
}

void Tpodpis_form::StoreCaption() {
    if (position_ < 1 || position_ > PhotoCount()) return;
    // The page looks captions up by the name as people read it.
    captions_.StoreEntry(position_, DisplayName(photos_.PhotoName(position_ - 1)), memo1->text());
}

void Tpodpis_form::ShowPosition() {
    countpic->setText(QStringLiteral("%1/%2").arg(position_).arg(PhotoCount()));
    const QString path = QDir(photos_.CurrentFolder()).filePath(photos_.PhotoName(position_ - 1));
    const QString error = LoadPreview(path, privewimage);
    if (!error.isEmpty()) desktop_.showFailure(this, error);
}

void Tpodpis_form::SpeedButton2Click() {
    const int count = PhotoCount();
    if (count == 0) return;
    StoreCaption();
    ++position_;
    if (position_ >= count) {
        position_ = count;
        SpeedButton2->setEnabled(false);
    }
    memo1->setText(captions_.GetEntryCaption(position_));
    SpeedButton1->setEnabled(true);
    ShowPosition();
}

void Tpodpis_form::SpeedButton1Click() {
    if (PhotoCount() == 0) return;
    StoreCaption();
    --position_;
    if (position_ < 2) {
        position_ = 1;
        SpeedButton1->setEnabled(false);
    }
    memo1->setText(captions_.GetEntryCaption(position_));
    SpeedButton2->setEnabled(true);
    ShowPosition();
}

void Tpodpis_form::SpeedButton4Click() {
    const QString folder = CurrentDirectory();
    StoreCaption();
    const QString path = desktop_.saveFileName(this, tr("Сохранение файла с описаниями"),
                                               DescriptionFilter(), kDescriptionSuffix);
    if (!path.isEmpty()) {
        try {
            captions_.SaveDescriptionFile(path, position_ + 1);
        } catch (const Failure& failure) {
            desktop_.showFailure(this, failure.message());
        }
    }
    desktop_.restoreCurrentDirectory(this, folder);
}

void Tpodpis_form::SpeedButton3Click() {
    const QString folder = CurrentDirectory();
    const QString path =
        desktop_.openFileName(this, QString(), DescriptionFilter(), /*mustExist=*/true);
    if (!path.isEmpty()) {
        // The file replaces the table only when it was read whole: a cancelled dialog
        // or an unreadable file keeps the captions typed so far.
        try {
            CaptionTable loaded;
            loaded.LoadDescriptionFile(path);
            captions_ = std::move(loaded);
            memo1->setText(captions_.GetEntryCaption(position_));
        } catch (const Failure& failure) {
            desktop_.showFailure(this, failure.message());
        }
    }
    desktop_.restoreCurrentDirectory(this, folder);
}

void podpisClick(DesktopServices& desktop, QWidget* parent, QCheckBox* podpis, QLabel* podpisname,
                 QString& DescriptionFileName) {
    if (podpis->isChecked()) {
        const QString folder = CurrentDirectory();
        const QString path = desktop.openFileName(
            parent,
            QCoreApplication::translate("brovanta::Tpodpis_form",
                                        "Выбор файла с описаниями изображений"),
            DescriptionFilter(),
            /*mustExist=*/true);
        if (!path.isEmpty()) {
            const QFileInfo chosen(path);
            DescriptionFileName = chosen.absoluteFilePath();
            podpisname->setText(chosen.fileName());
        }
        desktop.restoreCurrentDirectory(parent, folder);
    } else {
        podpisname->clear();
    }
    // The box stays on only together with a chosen file.
    if (podpisname->text().isEmpty()) {
        // Turned off by the program, not the user: no second reaction.
        const QSignalBlocker quiet(podpis);
        podpis->setChecked(false);
    }
}

}  // namespace brovanta

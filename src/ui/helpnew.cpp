/*
 * Holds the quick help's text and the small fixed-size window that shows it. The constructor joins
 * the lines with line feeds into one plain-text field, coloured like the dialog around it, and
 * adds a button that closes the window. The text should fit the field as it stands, since no
 * scroll bar shows that there is more below.
 */
#include "helpnew.h"

#include <QCoreApplication>
#include <QPushButton>

#include "windowhelpers.h"

namespace brovanta {

// A free function has no tr(), so the texts name the context of Tnewhelpform, where that class's
// tr() looks up its own strings. The Russian text is itself the lookup key: changing even a
// trailing space loses an existing translation.
QStringList QuickHelpLines() {
    // Sentences are broken by hand across entries, each becoming a line of its own; the empty
    // entries are the blank lines between paragraphs.
    return {
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "                                 Краткая справочная информация по работе с "
            "программой Brovanta ™"),
        QStringLiteral(""),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "Программа Brovanta призвана помочь обладателям цифровых фотоаппаратов "
            "обрабатывать и "),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "помещать их фотографические снимки в интернет или подготавливать галереи "
            "для их последующей записи "),
        QCoreApplication::translate("brovanta::Tnewhelpform", "на CD."),
        QStringLiteral(""),
        QCoreApplication::translate("brovanta::Tnewhelpform", "Начало работы с программой:"),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "После запуска программы Brovanta вы должны выбрать директорию с фотографиями "),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "предназначенными для помещения в галерею. После того как вы укажете "
            "программе доступ к папке с "),
        QCoreApplication::translate("brovanta::Tnewhelpform",
                                    "изображениями, ранее неактивные кнопки станут доступными."),
        QStringLiteral(""),
        QCoreApplication::translate("brovanta::Tnewhelpform", "А именно:"),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "кнопка «окно просмотра» в этом окне будут отображаться фотографии в "
            "размере который они "),
        QCoreApplication::translate("brovanta::Tnewhelpform",
                                    "будут иметь как “привью” в вашей галерее."),
        QStringLiteral(""),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "Кнопка “генерация кода” говорит программе о том что всё готово к созданию "
            "галереи, и после её нажатия "),
        QCoreApplication::translate("brovanta::Tnewhelpform", "галерея будет создана."),
        QStringLiteral(""),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "Кнопка “Мастер создания подписей к фотографиям” откроет окно мастера в "
            "котором вы сможете "),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "создать/отредактировать подписи к фотографиям. Файл с описаниями имеет "
            "расширение *.of "),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "рекомендуется сохранять в той же директории где лежат ваши фотографии. "),
        QStringLiteral(""),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "В процессе работы программа создаст в указанной вами директории с "
            "фотографиями ещё одну директорию"),
        QCoreApplication::translate(
            "brovanta::Tnewhelpform",
            "(её имя вы можете указать сами)  в которую она поместит уменьшенные образы "
            "ваших фотоматериалов"),
        QCoreApplication::translate("brovanta::Tnewhelpform", "и HTML файл."),
    };
}

Tnewhelpform::Tnewhelpform(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("newhelpform"));
    setWindowTitle(tr("Помощ к программе"));
    setFixedSize(579, 476);
    KeepNormalState(this);

    Memo1 = Named<QPlainTextEdit>("Memo1", this);
    Memo1->setGeometry(4, 4, 569, 437);
    Memo1->setReadOnly(true);
    // setReadOnly sets these flags itself, so this has to follow it; the keyboard flag lets the
    // user move and select with the keys.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines wider than the field wrap, as there is no horizontal bar to reach their ends; each
    // wrap adds to the height the text needs.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(QuickHelpLines().join(u'\n'));
    QPalette dialogBackground = Memo1->palette();
    // Base is the colour behind a field's text; taking the window's own colour for it makes the
    // text look printed on the dialog.
    dialogBackground.setColor(QPalette::Base, dialogBackground.color(QPalette::Window));
    Memo1->setPalette(dialogBackground);

    auto* SpeedButton1 = Named<QPushButton>("SpeedButton1", tr("Всё понятно!"), this);
    SpeedButton1->setFlat(true);
    // Centred by hand: 215 to the left, 149 wide, and 579 - 215 - 149 = 215 to the right. The
    // field above ends at 4 + 437 = 441, so 7 pixels stay free.
    SpeedButton1->setGeometry(215, 448, 149, 21);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace brovanta

#include "helpnew.h"

#include <QPushButton>


namespace brovanta {

const QStringList& QuickHelpLines() {
    static const QStringList lines = {
        QStringLiteral("                                 Краткая справочная информация по работе с "
                       "программой Brovanta ™"),
        QStringLiteral(""),
        QStringLiteral("Программа Brovanta призвана помочь обладателям цифровых фотоаппаратов "
                       "обрабатывать и "),
        QStringLiteral("помещать их фотографические снимки в интернет или подготавливать галереи "
                       "для их последующей записи "),
        QStringLiteral("на CD."),
        QStringLiteral(""),
        QStringLiteral("Начало работы с программой:"),
        QStringLiteral(
            "После запуска программы Brovanta вы должны выбрать директорию с фотографиями "),
        QStringLiteral("предназначенными для помещения в галерею. После того как вы укажете "
                       "программе доступ к папке с "),
        QStringLiteral("изображениями, ранее неактивные кнопки станут доступными."),
        QStringLiteral(""),
        QStringLiteral("А именно:"),
        QStringLiteral("кнопка «окно просмотра» в этом окне будут отображаться фотографии в "
                       "размере который они "),
        QStringLiteral("будут иметь как “привью” в вашей галерее."),
        QStringLiteral(""),
        QStringLiteral("Кнопка “генерация кода” говорит программе о том что всё готово к созданию "
                       "галереи, и после её нажатия "),
        QStringLiteral("галерея будет создана."),
        QStringLiteral(""),
        QStringLiteral("Кнопка “Мастер создания подписей к фотографиям” откроет окно мастера в "
                       "котором вы сможете "),
        QStringLiteral("создать/отредактировать подписи к фотографиям. Файл с описаниями имеет "
                       "расширение *.of "),
        QStringLiteral("рекомендуется сохранять в той же директории где лежат ваши фотографии. "),
        QStringLiteral(""),
        QStringLiteral("В процессе работы программа создаст в указанной вами директории с "
                       "фотографиями ещё одну директорию"),
        QStringLiteral("(её имя вы можете указать сами)  в которую она поместит уменьшенные образы "
                       "ваших фотоматериалов"),
        QStringLiteral("и HTML файл."),
    };
    return lines;
}

Tnewhelpform::Tnewhelpform(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("newhelpform"));
    setWindowTitle(QStringLiteral("Помощ к программе"));
    setFixedSize(579, 476);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(4, 4, 569, 437);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(QuickHelpLines().join(u'\n'));
    QPalette dialogBackground = Memo1->palette();
    dialogBackground.setColor(QPalette::Base, dialogBackground.color(QPalette::Window));
    Memo1->setPalette(dialogBackground);

    auto* SpeedButton1 = new QPushButton(QStringLiteral("Всё понятно!"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    SpeedButton1->setGeometry(215, 448, 149, 21);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace brovanta

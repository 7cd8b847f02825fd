// Qt's own texts in the program's language: the buttons of its question boxes and of
// the file dialogs it opens.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "desktopservices.h"
#include "program.h"
#include "uisandbox.h"

using namespace brovanta;

// Opens real question boxes and file dialogs through SystemDesktop and compares their button texts
// with the expected words. Each test queues a zero-delay timer before the call that blocks; the
// dialog's own event loop then fires it. The callback finds the active modal widget, collects its
// texts and dismisses it, which lets the call return and the comparisons run.
Q_DECLARE_METATYPE(brovanta::Language)

namespace {
// A button's text as read, without the mark of its shortcut key.
QString Shown(const QAbstractButton* button) {
    // text() returns a copy, so the button keeps its shortcut: "&Yes" is read as "Yes". The
    // placeholder turns a missing button into a readable mismatch.
    return button ? button->text().remove(u'&') : QStringLiteral("<no button>");
}
}  // namespace

class QtTextsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpTestApplication(); }
    // Runs after each data row, so the English row cannot leak into the file dialog tests, which
    // set no language and expect Russian.
    void cleanup() { SetUpTestApplication(Language::Russian); }
    void questionBox_data();
    void questionBox();
    void fileDialogs_data();
    void fileDialogs();
};

void QtTextsTest::questionBox_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ru") << Language::Russian
                        << QStringList{QStringLiteral("Да"), QStringLiteral("Нет")};
    QTest::newRow("en") << Language::English
                        << QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
}

// The question at the end of a run, as the user meets it, in the windows' language.
void QtTextsTest::questionBox() {
    QFETCH(Language, language);
    QFETCH(QStringList, expected);
    // The language is switched before the box exists, so its buttons are created under it.
    SetUpTestApplication(language);
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        buttons << Shown(box->button(QMessageBox::Yes)) << Shown(box->button(QMessageBox::No));
        box->button(QMessageBox::No)->click();
    });
    // Caption and message stay Russian in both rows; only the button texts are compared.
    const auto answer = SystemDesktop().showBox(
        nullptr, {QMessageBox::NoIcon, QStringLiteral("Файлы успешно обработаны!"),
                  QStringLiteral("Просмотреть результат ?"), QMessageBox::Yes | QMessageBox::No});
    QCOMPARE(buttons, expected);
    QCOMPARE(answer, QMessageBox::No);
}

void QtTextsTest::fileDialogs_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("accept");
    QTest::newRow("open") << false << QStringLiteral("Открыть");
    QTest::newRow("save") << true << QStringLiteral("Сохранить");
}

void QtTextsTest::fileDialogs() {
    QFETCH(bool, save);
    QFETCH(QString, accept);
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // Found by the object name inside Qt's own dialog. If it is absent, an empty text is
        // collected and the comparison fails.
        auto* lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
        texts << Shown(buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open))
              << Shown(buttons->button(QDialogButtonBox::Cancel))
              << (lookIn ? lookIn->text() : QString());
        // Texts are read before this, as rejecting ends the dialog; a cancelled choice comes back
        // as an empty name.
        dialog->reject();
    });
    const QString filter = QStringLiteral("Описания файлов (*.of)");
    SystemDesktop desktop;
    const QString chosen =
        save ? desktop.saveFileName(nullptr, QString(), filter, QStringLiteral("of"))
             : desktop.openFileName(nullptr, QString(), filter, true);
    QCOMPARE(chosen, QString());
    QCOMPARE(texts, (QStringList{accept, QStringLiteral("Отмена"), QStringLiteral("Перейти к:")}));
}

QTEST_MAIN(QtTextsTest)
#include "qttexts_test.moc"

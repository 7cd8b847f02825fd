#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QStringList>

namespace brovanta {

// The quick help's text, line by line.
QStringList QuickHelpLines();

// The quick help: a read-only text the user can select and move through.
class Tnewhelpform : public QDialog {
    Q_OBJECT
public:
    explicit Tnewhelpform(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;  // the help text
};

}  // namespace brovanta

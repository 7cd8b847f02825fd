#include "numberfield.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

namespace brovanta {

namespace {

// Held step buttons repeat first after 400 ms, then every 100 ms.
class StepRepeatStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
            case SH_SpinBox_ClickAutoRepeatThreshold:
                return 400;
            case SH_SpinBox_ClickAutoRepeatRate:
            case SH_SpinBox_KeyPressAutoRepeatRate:
                return 100;
            default:
                return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

}  // namespace

NumberField::NumberField(QWidget* parent) : QAbstractSpinBox(parent) {
    setAccelerated(false);
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name())) {
        auto* repeat = new StepRepeatStyle(base);  // owns `base`
        repeat->setParent(this);
        setStyle(repeat);
    }
    // The text is read on every change by value(); the base class keeps no value.
    setKeyboardTracking(false);
    lineEdit()->setText(QString::number(minimum_));
    connect(lineEdit(), &QLineEdit::textChanged, this, &NumberField::changed);
}

void NumberField::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    updateGeometry();  // the size hint follows the widest value
}

int NumberField::value() const {
    bool ok = false;
    const int typed = text().toInt(&ok);
    if (!ok) return minimum_;
    return typed < minimum_ ? minimum_ : (typed > maximum_ ? maximum_ : typed);
}

void NumberField::setValue(int value) {
    const int v = value < minimum_ ? minimum_ : (value > maximum_ ? maximum_ : value);
    const QString shown = QString::number(v);
    if (text() != shown) lineEdit()->setText(shown);
}

void NumberField::stepBy(int steps) {
    // Stepping starts from the value the text stands for, so a stray text steps from
    // the lower bound and an out-of-range one from the nearer bound.
    const qint64 next = static_cast<qint64>(value()) + steps;
    setValue(static_cast<int>(std::clamp<qint64>(next, minimum_, maximum_)));
}

QValidator::State NumberField::validate(QString&, int&) const {
    // Keys are filtered as they are typed; whatever text results is read by value().
    return QValidator::Acceptable;
}

QSize NumberField::sizeHint() const {
    QSize size = QAbstractSpinBox::sizeHint();
    const int digits = static_cast<int>(QString::number(maximum_).size()) + 1;
    const int wanted = fontMetrics().horizontalAdvance(QString(digits, u'0')) + 32;
    size.setWidth(std::max(size.width(), wanted));
    return size;
}

QAbstractSpinBox::StepEnabled NumberField::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

void NumberField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            event->accept();  // only the arrows step this field
            return;
        default:
            break;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (printable && !shortcut) {
        const QString separator = QLocale().decimalPoint();
        for (const QChar c : typed) {
            const bool allowed =
                (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || separator.contains(c);
            if (!allowed) {
                QApplication::beep();
                event->accept();
                return;
            }
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent* event) {
    setValue(value());
    QAbstractSpinBox::focusOutEvent(event);
}

}  // namespace brovanta

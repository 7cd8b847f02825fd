#pragma once

#include <QAbstractSpinBox>

namespace brovanta {

// A whole-number field with up and down buttons. Its text is what the user typed;
// value() reads it, taking text that is no number as the lower bound and bringing
// the rest into the range (0..0 until setRange). Keys other than digits, signs and
// the decimal separator are refused; the text is brought into range when a value is
// set or stepped and when the focus leaves.
class NumberField : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent = nullptr);

    // Leaves the text as it is; value() reads it within the new range.
    void setRange(int minimum, int maximum);
    int value() const;
    void setValue(int value);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // Every change of the text, typed, stepped or set.
    void changed();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int minimum_ = 0;
    int maximum_ = 0;
};

}  // namespace brovanta

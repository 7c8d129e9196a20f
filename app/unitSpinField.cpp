#include "app/unitSpinField.h"

#include <algorithm>

namespace kestrix {

TSpinField::TSpinField(QWidget* parent) : QSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State TSpinField::validate(QString& /*input*/, int& /*pos*/) const
{
    return QValidator::Acceptable;
}

int TSpinField::valueFromText(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::clamp(0, minimum(), maximum());
    }
    bool ok = false;
    // Digits beyond an int's range are still a number, just far out of range.
    const qlonglong number = trimmed.toLongLong(&ok);
    if (!ok) {
        return minimum();
    }
    return static_cast<int>(std::clamp<qlonglong>(number, minimum(), maximum()));
}

void TSpinField::fixup(QString& input) const
{
    input = QString::number(valueFromText(input));
}

}  // namespace kestrix

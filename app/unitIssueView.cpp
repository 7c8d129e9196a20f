/*
 * Shows the check page's findings: TIssueModel turns each TIssue record into a single cell, with
 * its text converted from the single-byte code page and translated, a spoken form prefixed by
 * kind, and an icon from a borrowed image list. TIssueView creates that model, hides the header
 * and sizes the column and icons.
 */
#include "app/unitIssueView.h"

#include <QHeaderView>

#include "app/unitEngineTexts.h"
#include "app/unitImageLists.h"
#include "model/unitIssue.h"
#include "support/unitTextConversion.h"

namespace kestrix {

namespace {

constexpr int kColumnWidth = 593;
constexpr int kIconSize = 16;

}  // namespace

TIssueModel::TIssueModel(const TImageList* images, QObject* parent)
    : TRecordModel(kRowMarkerIssue, 1, parent), Images(images)
{
}

// An unknown kind gives -1, for which TImageList::Icon answers a null icon, so the row is drawn
// without a picture.
int TIssueModel::ImageIndexOf(std::int32_t kind)
{
    switch (kind) {
        case kIssueSuggestion:
            return kSmallInfo;
        case kIssueWarning:
            return kSmallWarning;
        case kIssueVerdict:
            return kSmallChat;
        case kIssueStrength:
            return kSmallLock;
        default:
            return -1;
    }
}

QVariant TIssueModel::CellData(const TViewRow& row, int column, int role) const
{
    // Rows whose record is not a TIssue, and any column but the first, get an empty value for
    // every role.
    const auto* issue = dynamic_cast<const TIssue*>(row.Record);
    if (issue == nullptr || column != 0) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return TranslateFinding(QString::fromStdString(Cp1252ToUtf8(issue->Text)));
    }
    if (role == Qt::AccessibleTextRole) {
        // The row's picture tells a suggestion from a warning; a screen reader says it.
        const QString text = TranslateFinding(QString::fromStdString(Cp1252ToUtf8(issue->Text)));
        // Only suggestions and warnings get a spoken prefix; strength and verdict rows are read
        // with their text alone.
        switch (issue->Kind) {
            case kIssueSuggestion:
                return tr("Suggestion: %1").arg(text);
            case kIssueWarning:
                return tr("Warning: %1").arg(text);
            default:
                return text;
        }
    }
    if (role == Qt::DecorationRole && Images != nullptr) {
        // The whole picture, so that a dense screen draws its larger form.
        const QIcon picture = Images->Icon(ImageIndexOf(issue->Kind));
        // A null icon falls through to the empty value below rather than handing the view an empty
        // decoration.
        if (!picture.isNull()) {
            return picture;
        }
    }
    return {};
}

TIssueView::TIssueView(const TImageList* images, QWidget* parent)
    : TRecordView(new TIssueModel(images), parent)
{
    setObjectName(QStringLiteral("vtIssues"));
    setHeaderHidden(true);
    setIconSize(QSize(kIconSize, kIconSize));
    header()->resizeSection(0, kColumnWidth);
}

}  // namespace kestrix

#pragma once

#include "app/unitRecordView.h"

namespace kestrix {

class TImageList;

// The check page's rows: the text with an icon by its kind.
class TIssueModel final : public TRecordModel
{
    Q_OBJECT

public:
    // The icons come from images (borrowed; null: no icons).
    explicit TIssueModel(const TImageList* images, QObject* parent = nullptr);

    // The picture for an issue kind in the small image list; -1 for none.
    [[nodiscard]] static int ImageIndexOf(std::int32_t kind);

protected:
    [[nodiscard]] QVariant CellData(const TViewRow& row, int column, int role) const override;

private:
    const TImageList* Images;
};

// vtIssues: one 593-pixel column without header, a 16-pixel icon per row.
class TIssueView final : public TRecordView
{
    Q_OBJECT

public:
    // images: the small image list, borrowed; it must outlive the view.
    explicit TIssueView(const TImageList* images, QWidget* parent = nullptr);
};

}  // namespace kestrix

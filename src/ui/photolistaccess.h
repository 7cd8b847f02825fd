#pragma once

#include <QPoint>
#include <QString>

namespace brovanta {

// What other windows read of the main window: its file list (the photo list), the
// folder it shows, and its place on the screen.
class PhotoListAccess {
public:
    virtual ~PhotoListAccess() = default;
    virtual int PhotoCount() const = 0;
    virtual QString PhotoName(int index) const = 0;
    virtual int SelectedIndex() const = 0;      // -1 for none
    virtual QString CurrentFolder() const = 0;  // full path, held (filenames.h)
    virtual QPoint WindowPos() const = 0;       // left and top edge in screen pixels
};

}  // namespace brovanta

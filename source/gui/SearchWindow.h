#pragma once

#include <QPointer>
#include <QWidget>

// A search window of its own beside a page: it opens centred over the
// widget it searches for (inside that widget's screen), not where the
// window system puts a new window, and Escape closes it like a dialog.
// Once the user has moved it, it opens where it was left.
class SearchWindow : public QWidget
{
    Q_OBJECT
public:
    // The anchor is not the parent: the window stays a window of its own.
    explicit SearchWindow(QWidget* anchor = nullptr);

    void setAnchor(QWidget* anchor) { this->anchor = anchor; }
    // Shows the window in front, placed over the anchor the first time.
    void showOverAnchor();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeOverAnchor();

    QPointer<QWidget> anchor;
    bool placed = false;
};

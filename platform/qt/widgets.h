#pragma once

#include <QImage>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include <vector>

#include "platform/window_description.h"

namespace platform::qt {

// The colour every label, the panel and the pictures' transparent parts show.
QColor ButtonFaceColour();

// The top-level window: its client area shows the background picture (already blended over the
// button-face colour) stretched to its size. Closing it marks the window as destroyed.
class WindowWidget : public QWidget {
 public:
  WindowWidget() = default;
  void SetBackground(QImage background);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QImage background_;
};

// The tab panel with its headers hidden: a plain panel in the button-face colour.
class PanelWidget : public QWidget {
 public:
  explicit PanelWidget(QWidget* parent);
};

// A label: filled with the button-face colour, then its text in its colour; one line centred
// vertically and clipped, or wrapped from the top edge. A screen reader reads its caption, and
// the caption also names the controls it labels.
class LabelWidget : public QWidget {
 public:
  LabelWidget(QWidget* parent, QString text, QColor colour, bool word_wrap);
  const QString& Caption() const { return text_; }
  void SetCaption(QString text);
  // From now on `control` is called by this label's caption.
  void Label(QWidget* control);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void NameForScreenReaders();

  QString text_;
  QColor colour_;
  bool word_wrap_;
  std::vector<QPointer<QWidget>> labelled_;
};

// A progress bar drawn in separate blocks inside a thin sunken edge, as the system's progress
// bar is without the smooth style.
class BlockProgressBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A picture box: its picture stretched to the box.
class PictureBoxWidget : public QWidget {
 public:
  explicit PictureBoxWidget(QWidget* parent) : QWidget(parent) {}
  void SetPicture(QImage picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace platform::qt

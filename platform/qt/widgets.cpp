/*
 * Paints the layer's own widgets by hand from the little state they keep. A setter stores the new
 * text or image and calls update(), which queues a repaint, so several changes in a row can end in
 * one paintEvent. A null image, as after a failed decode, leaves the widget filled with the
 * button-face colour. A label's caption also flows to the accessible names of the controls tied to
 * it, and a close is recorded both in the closed flag and in the loaded window's state.
 */
#include "platform/qt/widgets.h"

#include <QCloseEvent>
#include <QPainter>

#include <algorithm>

#include "platform/picture/picture.h"
#include "platform/qt/loaded_window.h"

namespace platform::qt {

QColor ButtonFaceColour() {
  return {kButtonFace.red, kButtonFace.green, kButtonFace.blue};
}

void WindowWidget::SetBackground(QImage background) {
  background_ = std::move(background);
  update();
}

void WindowWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (background_.isNull()) {
    painter.fillRect(rect(), ButtonFaceColour());
  } else {
    painter.drawImage(rect(), background_);
  }
}

// The window has no handler for a close request, so every close destroys it.
void WindowWidget::closeEvent(QCloseEvent* event) {
  MarkWindowClosed();
  if (LoadedWindow* window = CurrentWindow()) window->state.destroyed = true;
  event->accept();
}

PanelWidget::PanelWidget(QWidget* parent) : QWidget(parent) {
  // A plain child widget doesn't fill its own background by default; with this on, the toolkit
  // paints it in the palette's Window colour set below.
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ButtonFaceColour());
  setPalette(colours);
}

LabelWidget::LabelWidget(QWidget* parent, QString text, QColor colour, bool word_wrap)
    : QWidget(parent), text_(std::move(text)), colour_(colour), word_wrap_(word_wrap) {
  NameForScreenReaders();
}

void LabelWidget::SetCaption(QString text) {
  text_ = std::move(text);
  NameForScreenReaders();
  update();
}

void LabelWidget::Label(QWidget* control) {
  labelled_.emplace_back(control);
  NameForScreenReaders();
}

// Each new name is announced to the accessibility bus by the toolkit.
void LabelWidget::NameForScreenReaders() {
  setAccessibleName(text_);
  for (const QPointer<QWidget>& control : labelled_) {
    // The pointer turns null when its control is deleted, so a label may outlive the controls it
    // names.
    if (control != nullptr) control->setAccessibleName(text_);
  }
}

void LabelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ButtonFaceColour());
  painter.setPen(colour_);
  painter.setFont(font());
  const int flags = word_wrap_ ? (Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap)
                               : (Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
  painter.drawText(rect(), flags, text_);
}

void BlockProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect outer = rect();
  painter.fillRect(outer, ButtonFaceColour());
  // The thin static edge: shadow on the top and left, light on the bottom and right.
  painter.setPen(QColor(160, 160, 160));
  painter.drawLine(outer.topLeft(), outer.topRight());
  painter.drawLine(outer.topLeft(), outer.bottomLeft());
  // Drawn after the shadow, so the light colour wins at the two corners the lines share.
  painter.setPen(Qt::white);
  painter.drawLine(outer.bottomLeft(), outer.bottomRight());
  painter.drawLine(outer.topRight(), outer.bottomRight());

  const QRect inner = outer.adjusted(2, 2, -2, -2);
  const int span = maximum() - minimum();
  // A range of zero length would divide by zero below.
  if (inner.width() <= 0 || span <= 0) return;
  // Multiplying before dividing keeps the precision: an inner width of 200 at value 50 of 0 to 100
  // gives 200 * 50 / 100 = 100 pixels.
  const int filled = inner.width() * (value() - minimum()) / span;
  const int block = std::max(2, inner.height() * 2 / 3);
  constexpr int kGap = 2;
  const QColor colour(6, 176, 37);
  // A block that starts inside the filled part is drawn whole and is cut only at the inner right
  // edge. With an inner height of 15 a block is 10 wide and the step 12, so 100 filled pixels give
  // nine blocks, the last from 96 to 106.
  for (int x = 0; x < filled; x += block + kGap) {
    painter.fillRect(inner.x() + x, inner.y(), std::min(block, inner.width() - x), inner.height(),
                     colour);
  }
}

void PictureBoxWidget::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  update();
}

void PictureBoxWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (picture_.isNull()) {
    painter.fillRect(rect(), ButtonFaceColour());
  } else {
    painter.drawImage(rect(), picture_);
  }
}

}  // namespace platform::qt

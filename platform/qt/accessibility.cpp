#include "platform/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <memory>

#include "platform/qt/gbk_strings.h"
#include "platform/qt/widgets.h"

namespace platform::qt {
namespace {

class WidgetWithRole : public QAccessibleWidget {
 public:
  using QAccessibleWidget::QAccessibleWidget;
};

// The toolkit keeps the interfaces it asks for and deletes them with their widgets.
QAccessibleInterface* WithRole(QWidget* widget, QAccessible::Role role) {
  return std::make_unique<WidgetWithRole>(widget, role).release();
}

// Without this, the layer's widgets read as unnamed fillers. A label's and a button's name is
// their caption; a window's, its title.
QAccessibleInterface* LayerWidgetInterface(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<WindowWidget*>(object)) {
    return WithRole(window, QAccessible::Dialog);
  }
  if (auto* label = dynamic_cast<LabelWidget*>(object)) {
    return WithRole(label, QAccessible::StaticText);
  }
  if (auto* picture = dynamic_cast<PictureBoxWidget*>(object)) {
    return WithRole(picture, QAccessible::Graphic);
  }
  if (auto* panel = dynamic_cast<PanelWidget*>(object)) {
    return WithRole(panel, QAccessible::Pane);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
  [[maybe_unused]] static const bool installed = [] {
    QAccessible::installFactory(LayerWidgetInterface);
    return true;
  }();
}

void NameControls(LoadedWindow& window) {
  for (const ControlState& control : window.state.controls) {
    QWidget* widget = window.Widget(control);
    if (widget == nullptr) continue;
    const ControlDescription& description = *control.description;
    if (description.accessible_name != nullptr) {
      widget->setAccessibleName(FromGbk(description.accessible_name));
    }
    if (description.labelled_by == 0) continue;
    if (auto* label = dynamic_cast<LabelWidget*>(window.Widget(description.labelled_by))) {
      label->Label(widget);
    }
  }
}

}  // namespace platform::qt

#pragma once

#include <QObject>
#include <map>
#include <string>
#include <vector>

#include "ui/inspector/inspector_section_id.h"

namespace glimra {

class UserDefaults;

// The user's order of the sections of each panel, kept in the user default
// "inspectorSectionOrderJSON" as a compact JSON object from context name to raw values. It
// loads once; every move that changes an order rewrites the whole default. Entries it cannot
// read are carried back as they were.
class InspectorLayoutStore : public QObject {
  Q_OBJECT

 public:
  explicit InspectorLayoutStore(UserDefaults& defaults, QObject* parent = nullptr);

  using Orders = std::map<std::string, std::vector<std::string>>;
  const Orders& orders() const { return orders_; }

  // The stored order of the context's sections: unknown names and sections of other
  // contexts dropped, the context's missing sections appended in default order.
  std::vector<InspectorSectionID> order(InspectorSectionContext context) const;
  // Moves the section in front of the one now at `slot` (the count: to the end). A slot that
  // leaves it in place, or a section of another context, changes and writes nothing.
  void move(InspectorSectionID id, int slot, InspectorSectionContext context);

 signals:
  void ordersChanged();

 private:
  void save() const;

  UserDefaults& defaults_;
  Orders orders_;
};

}  // namespace glimra

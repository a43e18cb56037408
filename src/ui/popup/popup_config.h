#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

#include "ui/kit/color.h"

namespace glimra {

// The message of a branded popup: Markdown or plain text, rendered by the bundled page.
struct PopupBody {
  enum class Kind { markdown, plain };
  Kind kind = Kind::plain;
  QString text;

  static PopupBody markdown(QString text) { return {Kind::markdown, std::move(text)}; }
  static PopupBody plain(QString text) { return {Kind::plain, std::move(text)}; }
  bool operator==(const PopupBody&) const = default;
};

// A link button of a popup; its URL opens in the desktop's browser.
struct PopupAction {
  QString label;
  QUrl url;
  bool operator==(const PopupAction&) const = default;
};

// What a branded popup shows.
struct PopupConfig {
  QString windowTitle;
  std::optional<QString> headerIcon;  // a symbol name shown before the header title
  Color headerColor;
  std::optional<QString> headerTitle;  // none: no header and no divider under it
  PopupBody body;
  QString primaryLabel;
  std::vector<PopupAction> actions;
  qreal width = 560;
  qreal maxBodyHeight = 460;
};

}  // namespace glimra

#pragma once

#include <array>
#include <string_view>

namespace glimra {

// The four files Glimra saves. All are JSON; the desktop tells them apart by extension and
// by the MIME types declared in packaging/glimra-mime.xml.
struct FileKind {
  std::string_view extension;   // without the dot
  std::string_view identifier;  // reverse-DNS name, also used for drag and clipboard data
  std::string_view mimeType;
  std::string_view description;  // what a file panel calls the type, as the MIME type's comment

  static const FileKind& layout();
  static const FileKind& tmpl();  // "template" is a keyword
  static const FileKind& libraryPackage();
  static const std::array<FileKind, 4>& all();
};

}  // namespace glimra

/*
 * Keeps the file kinds in one constant table, into which the named accessors return references by
 * fixed position, so reordering the rows would make them return the wrong kind.
 */
#include "model/file_kind.h"

namespace glimra {

const std::array<FileKind, 4>& FileKind::all() {
  // Static storage keeps the returned references valid after the call.
  static constexpr std::array<FileKind, 4> kinds{{
      {"glimra", "com.glimra.layout", "application/x-glimra-layout", "Glimra sticker sheet layout"},
      {"glimtpl", "com.glimra.template", "application/x-glimra-template",
       "Glimra sticker sheet template"},
      {"glim", "com.glimra.sticker-package", "application/x-glimra-sticker-package",
       "Glimra sticker package"},
      {"glimlib", "com.glimra.library-package", "application/x-glimra-library-package",
       "Glimra sticker library package"},
  }};
  return kinds;
}

const FileKind& FileKind::layout() {
  return all()[0];
}
const FileKind& FileKind::tmpl() {
  return all()[1];
}
const FileKind& FileKind::libraryPackage() {
  return all()[3];
}

}  // namespace glimra

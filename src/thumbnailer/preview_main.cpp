#include <QFile>
#include <iostream>

#include "thumbnailer/preview_commands.h"

// No application object: reading a file and a PNG needs no event loop, and the program
// starts once for every file a file manager shows.
int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
  return glimra::runPreview(arguments, std::cerr);
}

#pragma once

#include <QString>
#include <vector>

namespace glimra {

class Dialogs;
class UserDefaults;

// Tells the user that a save moved another program's version of one of Glimra's own files
// aside (see OwnedFile), whichever file it was: in an alert now, or, once the process is ending
// and nobody is there to see one, in a note for the next start to tell (takeKeptAsideAtEnd).
class KeptAsideTeller {
 public:
  KeptAsideTeller(UserDefaults& defaults, Dialogs* dialogs)
      : defaults_(&defaults), dialogs_(dialogs) {}

  void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
  // From now on for the next start: the process is ending. For good. What an alert still up
  // tells is noted too, as nobody reads it now.
  void noteForTheNextStart();

  // `file`, changed by another program, was kept as `keptAs`; `saved`: Glimra's version was
  // then written in its place.
  void tell(const QString& file, const QString& keptAs, bool saved);

 private:
  struct Told {
    QString file;
    QString keptAs;
    bool saved = false;
    friend bool operator==(const Told&, const Told&) = default;
  };

  UserDefaults* defaults_;
  Dialogs* dialogs_;
  bool ending_ = false;
  // What the alerts up now tell, until they are answered.
  std::vector<Told> beingTold_;
};

// What the user is told of it, now or at the next start.
QString keptAsideText(const QString& file, const QString& keptAs, bool saved);

}  // namespace glimra

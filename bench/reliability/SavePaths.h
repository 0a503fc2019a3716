#pragma once

// The module's save paths, each driven through its screens on a demo database as a user does
// (keys and clicks; questions answered Yes). A path runs up to the moment of its save, hands
// the save to the probe, then leaves the screens without saving anything more.

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace reliability {

class Scene;

// What a path hands to the probe: the user's action that saves, and a check, read right after
// it, that the screen still holds what the user typed (in insert or edit) when the save failed.
struct SaveMoment
{
    std::function<void()> save;
    std::function<bool()> screenKept;
};

using Probe = std::function<void(const SaveMoment &)>;

struct SavePath
{
    QString name;
    std::function<void(Scene &, const Probe &)> run;
};

QList<SavePath> savePaths();

// Steps the paths share with the other parts that drive the screens.
// Types a text into a control and leaves it with Tab, as a user does.
void typeInto(QWidget *control, const QString &text);
// Opens a batch of the demo from the request list ("Altera") and runs action in its editor; the
// editor is then closed without saving anything more.
void inBatchEditor(double batch, const std::function<void(QWidget &editor)> &action);
// The same for the single request with the given material (the newest, outside batches).
void inRequestEditor(Scene &scene, int material, const std::function<void(QWidget &editor)> &action);
// The id of that request, and its editor opened by the id (which stays when a save changes
// the material).
double singleRequest(Scene &scene, int material);
void inRequestEditor(double request, const std::function<void(QWidget &editor)> &action);

} // namespace reliability

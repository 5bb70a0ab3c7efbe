#pragma once

#include <QObject>
#include <QtGlobal>

// The child of `root` with this objectName and type; a test that asks for a
// control the window does not have stops at once, saying which.
template <typename T>
T *W(const QObject *root, const char *name)
{
    T *found = root->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s named \"%s\"", T::staticMetaObject.className(), name);
    return found;
}

// The one child of this type (controllers).
template <typename T>
T *Child(const QObject *root)
{
    T *found = root->findChild<T *>();
    if (!found)
        qFatal("no %s", T::staticMetaObject.className());
    return found;
}

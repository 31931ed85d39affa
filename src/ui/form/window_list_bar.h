#pragma once

class QWidget;

// The bottom bar of an entity form screen: the form message box over the dock of pinned forms.
// The dock of the navigation pieces is wired in here; until it is, the pinned forms show as a row
// of their keys.
[[nodiscard]] QWidget *makeWindowListBar(QWidget *parent = nullptr);

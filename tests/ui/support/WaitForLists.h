#pragma once

class QWidget;

// A window reads its choice lists on a worker: waits until they are in its drop-downs.
void waitForLists(QWidget& window);

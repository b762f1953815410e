// The map test program's test classes, run one after the other by its main.
#pragma once

class QObject;

QObject* makeTileLayerTest();
QObject* makeMapItemsTest();

# Prints every named node of one application on the accessibility bus, one line each:
# role, name and description, separated by tabs.
import sys

import pyatspi


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    for child in node:
        if child is None:
            continue
        print(f"{child.getRoleName()}\t{child.name}\t{child.description}", flush=True)
        walk(child, depth + 1)


for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == sys.argv[1]:
        walk(app)

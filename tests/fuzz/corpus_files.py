"""What the corpus scripts share: fresh output folders and whole-file writes.
Both scripts rebuild their folders from nothing, so an input dropped from a
script leaves no stale copy behind for the replay to keep running."""
import os
import shutil


def folder(root, name):
    path = os.path.join(root, name)
    if os.path.isdir(path):
        shutil.rmtree(path)
    os.makedirs(path)
    return path


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)

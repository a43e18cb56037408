#!/usr/bin/python3
"""Writes a small stand-in for the subject segmenter's network.

usage: make-stand-in-subject-model.py OUTPUT.onnx

It takes the same input (a 768-pixel square photo in three channels) and gives an answer of
the same shape, but ignores the photo: its subject is always a disc in the middle of the
square, covering a little over a third of it, with a soft rim, and the photo's edges are
scene. The sanitizer build runs its tests on it, since OpenCV is not instrumented and the
real network runs there for minutes; the tests that judge the real network's answers run in
the other builds.
"""

import sys

import numpy
import onnx
from onnx import TensorProto, helper, numpy_helper

SIDE = 768
RADIUS = 0.35  # of the side
RIM = 0.05  # the width over which the answer falls from subject to scene, of the side


def disc() -> numpy.ndarray:
    centres = (numpy.arange(SIDE, dtype=numpy.float32) + 0.5) / SIDE - 0.5
    distance = numpy.hypot(centres[:, None], centres[None, :])
    share = numpy.clip((RADIUS + RIM / 2 - distance) / RIM, 0, 1)
    return share.astype(numpy.float32).reshape(1, 1, SIDE, SIDE)


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # A convolution with no weights turns the photo into zeros of the answer's shape; the
    # disc is added to them.
    graph = helper.make_graph(
        [
            helper.make_node("Conv", ["input", "weights", "bias"], ["zeros"], kernel_shape=[1, 1]),
            helper.make_node("Add", ["zeros", "disc"], ["output"]),
        ],
        "stand-in-subject-segmenter",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])],
        [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 1, SIDE, SIDE])],
        [
            numpy_helper.from_array(numpy.zeros((1, 3, 1, 1), numpy.float32), "weights"),
            numpy_helper.from_array(numpy.zeros(1, numpy.float32), "bias"),
            numpy_helper.from_array(disc(), "disc"),
        ],
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
    onnx.checker.check_model(model)
    onnx.save(model, sys.argv[1])


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Turns the packaged subject segmenter into the network Remove Background reads.

usage: convert-subject-model.py PACKAGE_DIST_FOLDER OUTPUT.onnx

The package keeps its half-precision network in 4 MB pieces named by their SHA-256, listed in
resources.json. OpenCV 4.6 reads neither half-precision weights nor the casts around them, so
the weights become single precision and the casts go. The network is also set to a 768-pixel
input: it was exported for 1024 pixels with the sizes of its upsampling steps written out as
constants, which are scaled with it. At 768 pixels it runs in little over half the time, and
on photos of about that size it finds subjects better than at 1024 (and at 512 it loses dark
parts of a subject, a helmet's visor).
"""

import hashlib
import json
import pathlib
import sys

import numpy
import onnx
from onnx import TensorProto, numpy_helper

EXPORTED_SIDE = 1024
SIDE = 768


def assembled(dist: pathlib.Path) -> bytes:
    resources = json.loads((dist / "resources.json").read_text())
    data = bytearray()
    for chunk in resources["/models/medium"]["chunks"]:
        piece = (dist / chunk["hash"]).read_bytes()
        if hashlib.sha256(piece).hexdigest() != chunk["hash"]:
            sys.exit(f"convert-subject-model: piece {chunk['hash']} is damaged")
        data += piece
    return bytes(data)


def to_single_precision(tensor: TensorProto) -> None:
    if tensor.data_type == TensorProto.FLOAT16:
        array = numpy_helper.to_array(tensor).astype(numpy.float32)
        tensor.CopyFrom(numpy_helper.from_array(array, tensor.name))


def converted(model: onnx.ModelProto) -> onnx.ModelProto:
    graph = model.graph
    for tensor in graph.initializer:
        to_single_precision(tensor)
    for node in graph.node:
        if node.op_type == "Constant":
            to_single_precision(node.attribute[0].t)

    # Only the final mask is read; the side outputs and the casts go.
    final = [output for output in graph.output if output.name == "output"]
    if len(final) != 1:
        sys.exit("convert-subject-model: the network has no output named 'output'")
    del graph.output[:]
    graph.output.extend(final)
    # The casts between half and single precision go, but for the one that gives the output.
    cast_source = {
        node.output[0]: node.input[0]
        for node in graph.node
        if node.op_type == "Cast" and node.output[0] != "output"
    }

    def source(name: str) -> str:
        while name in cast_source:
            name = cast_source[name]
        return name

    kept = [node for node in graph.node if node.output[0] not in cast_source]
    for node in kept:
        for index, name in enumerate(node.input):
            node.input[index] = source(name)
        if node.op_type == "Cast":
            node.attribute[0].i = TensorProto.FLOAT

    # Nodes that only fed the side outputs would still be run.
    producer = {name: node for node in kept for name in node.output}
    needed, pending = set(), ["output"]
    while pending:
        node = producer.get(pending.pop())
        if node is None or id(node) in needed:
            continue
        needed.add(id(node))
        pending.extend(node.input)
    kept = [node for node in kept if id(node) in needed]

    # Upsampling sizes are Concat(batch and channels of a shape, constant height and width).
    scaled = set()
    for node in kept:
        if node.op_type != "Resize" or len(node.input) < 4:
            continue
        sizes = producer.get(node.input[3])
        constant = producer.get(sizes.input[1]) if sizes is not None else None
        if constant is None or constant.op_type != "Constant":
            sys.exit("convert-subject-model: an upsampling step has sizes of an unknown form")
        if constant.output[0] in scaled:
            continue
        scaled.add(constant.output[0])
        tensor = constant.attribute[0].t
        array = numpy_helper.to_array(tensor)
        tensor.CopyFrom(numpy_helper.from_array(array * SIDE // EXPORTED_SIDE, tensor.name))
    del graph.node[:]
    graph.node.extend(kept)
    used = {name for node in kept for name in node.input}
    weights = [tensor for tensor in graph.initializer if tensor.name in used]
    del graph.initializer[:]
    graph.initializer.extend(weights)

    for value in list(graph.input) + list(graph.output):
        value.type.tensor_type.elem_type = TensorProto.FLOAT
        for dimension in value.type.tensor_type.shape.dim[2:]:
            dimension.dim_value = SIDE
    del graph.value_info[:]
    return model


def main() -> None:
    dist, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    model = onnx.load_from_string(assembled(dist))
    onnx.save(converted(model), str(output))


if __name__ == "__main__":
    main()
